#include "cli/PortMessageSink.h"

#include <cstdio>
#include <utility>

namespace telvix::cli {

PortMessageSink::PortMessageSink(std::string toolName, std::string portPath)
    : m_toolName(std::move(toolName)), m_portPath(std::move(portPath)) {}

std::string PortMessageSink::FormatLine(const std::string& toolName, const std::string& portPath,
                                        const std::string& text) {
    // The link's texts put the system's reason on a second line.
    std::string message = text;
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    if (const auto lineBreak = message.find('\n'); lineBreak != std::string::npos) {
        message = message.substr(0, lineBreak) + " (" + message.substr(lineBreak + 1) + ")";
    }
    return toolName + ": " + (portPath.empty() ? "" : portPath + ": ") + message;
}

void PortMessageSink::ShowMessage(const std::string& text) {
    // One call per line keeps the lines of two threads apart.
    const std::string line = FormatLine(m_toolName, m_portPath, text) + "\n";
    std::fputs(line.c_str(), stderr);
    m_reported = true;
}

}  // namespace telvix::cli
