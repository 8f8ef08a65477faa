/*
 * Collects messages under a mutex, so that a test can read what worker threads reported, and cuts
 * a message down to its first line for comparison.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "serial/port/MessageSink.h"

namespace telvix::test {

// Keeps every message instead of showing it; any thread.
class RecordingMessageSink : public serial::MessageSink {
  public:
    void ShowMessage(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(text);
    }

    // Returns a copy made under the lock, so the caller can go through it while other threads add
    // messages.
    std::vector<std::string> Messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

inline std::string FirstLine(const std::string& text) {
    // Without a line break find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace telvix::test
