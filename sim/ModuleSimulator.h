#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/CommandAnswers.h"
#include "sim/CommandReceiver.h"
#include "sim/Random.h"
#include "sim/VehicleModel.h"

namespace telvix::sim {

struct SimulatorOptions {
    std::uint64_t seed = 1;
    bool harvester = false;
    std::uint64_t corruptEvery = 0;  // every Nth frame gets a wrong CRC; 0: none
    bool garbage = false;            // noise bytes before every frame
    double vehicleSecondsPerFrame = 1.0;
    CommandReceiver::Timing commandTiming{};
    ProgramDigits program = kDefaultProgram;
};

// What the module puts on the line for one frame.
struct FrameOutput {
    std::string noise;  // never contains "S" or 0xB6, so it opens neither a frame nor a reply
    std::string frame;  // "S" ... "Z" and the four CRC digits
    bool corrupted = false;
};

// The whole module without any input or output: the vehicle, the frames it reports, the
// injected faults, the command receiver with its sleep state and the stored program number.
// Times come from the caller.
class ModuleSimulator {
  public:
    using TimePoint = CommandReceiver::TimePoint;

    ModuleSimulator(const SimulatorOptions& options, TimePoint start);

    // The next frame; the vehicle moves on by one frame's time before every frame but the first.
    FrameOutput NextFrame(TimePoint now);

    // One byte from the line; returns the reply to send when it completes a command that counts.
    std::optional<core::CommandFrame> OnByteReceived(std::uint8_t byte, TimePoint now);

    bool Asleep(TimePoint now) const { return m_receiver.Asleep(now); }
    std::uint64_t FramesBuilt() const { return m_framesBuilt; }
    const ProgramDigits& Program() const { return m_program; }
    const VehicleModel& Vehicle() const { return m_vehicle; }

  private:
    std::string Noise();

    SimulatorOptions m_options;
    VehicleModel m_vehicle;
    Random m_noiseRandom;
    CommandReceiver m_receiver;
    ProgramDigits m_program;
    std::uint64_t m_framesBuilt = 0;
};

// A frame with the given text whose CRC trailer is deliberately wrong (but still four
// upper-case hexadecimal digits).
std::string EncodeFrameWithWrongCrc(std::string_view text);

}  // namespace telvix::sim
