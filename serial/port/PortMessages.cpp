/*
 * Matches a message's first line against the fixed port texts and, on a match, puts the path on
 * the second line.
 */
#include "serial/port/PortMessages.h"

namespace telvix::serial {

std::string WithPortNamed(const std::string& message, const std::string& portPath) {
    // Without a line break, find gives npos and substr takes the whole message.
    const std::string firstLine = message.substr(0, message.find('\n'));
    bool aboutThePort = false;
    for (const char* text :
         {kGetConfigurationProblem, kSetConfigurationProblem, kPortCloseProblem, kReadProblem}) {
        aboutThePort = aboutThePort || firstLine == text;
    }
    if (!aboutThePort || portPath.empty()) {
        return message;
    }
    if (firstLine.size() == message.size()) {
        return message + '\n' + portPath;
    }
    return firstLine + '\n' + portPath + ": " + message.substr(firstLine.size() + 1);
}

}  // namespace telvix::serial
