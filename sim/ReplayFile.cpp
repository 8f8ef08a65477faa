/*
 * Loads a whole file into memory in binary mode, so line ends stay unchanged; if it cannot be
 * opened, the reason goes into error.
 */
#include "ReplayFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace telvix {

std::optional<std::string> ReadCaptureFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream content;
    // An empty file sets a fail flag on content only, and gives an empty string.
    content << file.rdbuf();
    if (file.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return content.str();
}

}  // namespace telvix
