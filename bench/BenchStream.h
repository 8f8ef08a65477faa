#pragma once

#include <cstddef>
#include <string>

namespace telvix::bench {

// What the module puts on the line for `frames` frames of the simulator's drive, noise
// included, as one byte stream.
struct Stream {
    std::string bytes;
    std::size_t frames = 0;
};

Stream SimulatorStream(std::size_t frames, bool harvester);

// A frame of the usual size at the line's rate (96 bytes with the trailer) whose engine speed
// field carries `number` (0 to 9999), so that a reader can tell which frame reached the screen.
std::string NumberedFrame(int number);
// The text the engine speed field shows for NumberedFrame(number).
std::string NumberedTacho(int number);

// The CPU time the calling thread has used, and the whole process, in seconds.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

}  // namespace telvix::bench
