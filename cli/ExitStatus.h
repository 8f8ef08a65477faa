#pragma once

namespace telvix::cli {

// What the process's exit status tells a script.
inline constexpr int kExitOk = 0;
// The work could not be done: the port failed, no reply came, a file could not be written.
inline constexpr int kExitFailure = 1;
// The command line or an input the user named was not usable.
inline constexpr int kExitInputError = 2;
// The connected device went away (unplugged, a read failed) and nothing waited for it.
inline constexpr int kExitDeviceLost = 3;
// The reader of the results went away (a closed pipe): what a shell shows for a program that
// the broken pipe's signal ended (128 + SIGPIPE), with nothing said.
inline constexpr int kExitReaderGone = 141;

}  // namespace telvix::cli
