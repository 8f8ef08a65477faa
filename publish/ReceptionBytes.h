#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace telvix::publish {

// The bytes the module sent for one published event line, as the serial link carried them, so
// that a viewer's reception decodes, logs and counts them exactly as a local one would:
//   "frame"      its "text", from the "S" to the last CRC digit (ISO-8859-1 again);
//   "reply"      the six bytes its "log" text lists ("0xB6 0x41 ...");
//   "crc_error"  a frame that cannot pass its check, which counts one error and logs nothing.
// Empty for any other line, or one that lacks what it needs.
std::string ReceptionBytes(const nlohmann::json& event);

// ISO-8859-1 bytes from UTF-8 text whose code points are all below 256; nothing otherwise.
std::string Utf8ToLatin1(const std::string& text, bool& ok);

}  // namespace telvix::publish
