#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace telvix::test {

// A program's output, a line each, without the line breaks.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A text file's lines, without the line breaks; none when it cannot be read.
inline std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace telvix::test
