#pragma once

#include <optional>
#include <string>

namespace telvix::sim {

// The whole content of a capture file as raw bytes; nothing when it cannot be read, with the
// reason in error.
std::optional<std::string> ReadCaptureFile(const std::string& path, std::string& error);

}  // namespace telvix::sim
