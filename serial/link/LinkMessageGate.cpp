/*
 * Keeps each message as the last failure on one line, and passes the original text to the operator
 * only while the gate is open.
 */
#include "serial/link/LinkMessageGate.h"

#include <utility>

namespace telvix::serial {

void LinkMessageGate::ShowMessage(const std::string& text) {
    {
        const std::lock_guard lock(m_mutex);
        m_lastFailure = OneLine(text);
    }
    // The lock is already released here, so a sink that blocks does not hold up TakeLastFailure().
    if (!m_quiet) {
        m_operatorSink.ShowMessage(text);
    }
}

std::string LinkMessageGate::TakeLastFailure() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_lastFailure, std::string());
}

std::string LinkMessageGate::OneLine(const std::string& text) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    if (const auto lineBreak = line.find('\n'); lineBreak != std::string::npos) {
        line = line.substr(0, lineBreak) + " (" + line.substr(lineBreak + 1) + ")";
    }
    return line;
}

}  // namespace telvix::serial
