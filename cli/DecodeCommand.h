#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli decode [FILE]: feeds a raw byte capture, byte by byte, to the same reception and
// decoding logic as the window and prints one JSON line per event. Runs no timers. Returns the
// exit status.
int RunDecode(const DecodeSettings& settings);

}  // namespace telvix::cli
