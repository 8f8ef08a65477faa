/*
 * Produces what a simulated module sends and answers the commands it receives. NextFrame steps the
 * vehicle, lays the receiver's sleep state over the vehicle's status, turns the result into text
 * and adds the CRC and the faults asked for. OnByteReceived feeds the same receiver, so a command
 * that wakes the module also changes the event code of later frames.
 */
#include "sim/ModuleSimulator.h"

#include "core/protocol/ByteToHex.h"
#include "core/protocol/Crc16.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/FrameBuilder.h"

namespace telvix::sim {

namespace {

// Keeps the noise independent of the drive, so --garbage does not change the vehicle's values.
constexpr std::uint64_t kNoiseSeedSalt = 0x6E6F697365ULL;

bool FitsBetweenFrames(std::uint8_t byte) {
    return byte != 'S' && byte != core::kCommandStart;
}

}  // namespace

std::string EncodeFrameWithWrongCrc(std::string_view text) {
    const auto crc =
        core::Crc16::Of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Flipping all sixteen bits gives a value that can never equal the right one: 0x1A2B becomes
    // 0xE5D4, sent as "E5D4".
    const auto wrong = static_cast<std::uint16_t>(crc ^ 0xFFFF);
    std::string frame(text);
    frame += 'Z';
    frame += core::ByteToHex(wrong >> 8);
    frame += core::ByteToHex(wrong & 0xFF);
    return frame;
}

ModuleSimulator::ModuleSimulator(const SimulatorOptions& options, TimePoint start)
    : m_options(options),
      m_vehicle(options.seed, options.harvester),
      m_noiseRandom(options.seed ^ kNoiseSeedSalt),
      m_receiver(options.commandTiming, start),
      m_program(options.program) {}

FrameOutput ModuleSimulator::NextFrame(TimePoint now) {
    if (m_framesBuilt > 0) {
        m_vehicle.Advance(m_options.vehicleSecondsPerFrame);
    }
    ++m_framesBuilt;

    // A copy: the sleep code set below does not reach the vehicle, whose own event code shows
    // again after waking.
    VehicleState state = m_vehicle.State();
    if (m_receiver.Asleep(now)) {
        state.eventCode = event::kModuleAsleep;
    }
    const std::string text = BuildTelemetryText(state, m_framesBuilt, m_options.harvester);

    FrameOutput output;
    // The count was raised above, so with corruptEvery 3 frames 3, 6 and 9 are wrong; testing for
    // 0 first avoids a modulo by zero.
    output.corrupted = m_options.corruptEvery > 0 && m_framesBuilt % m_options.corruptEvery == 0;
    output.frame =
        output.corrupted ? EncodeFrameWithWrongCrc(text) : core::EncodeTelemetryFrame(text);
    if (m_options.garbage) {
        output.noise = Noise();
    }
    return output;
}

std::string ModuleSimulator::Noise() {
    std::string noise;
    const int length = m_noiseRandom.Between(1, 8);
    // A refused byte is drawn again, so the noise keeps the length drawn for it.
    while (static_cast<int>(noise.size()) < length) {
        const auto byte = static_cast<std::uint8_t>(m_noiseRandom.Between(1, 255));
        if (FitsBetweenFrames(byte)) {
            noise += static_cast<char>(byte);
        }
    }
    return noise;
}

std::optional<core::CommandFrame> ModuleSimulator::OnByteReceived(std::uint8_t byte,
                                                                  TimePoint now) {
    const auto command = m_receiver.OnByte(byte, now);
    if (!command) {
        return std::nullopt;
    }
    return AnswerCommand(*command, m_program);
}

}  // namespace telvix::sim
