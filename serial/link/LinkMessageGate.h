#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "serial/port/MessageSink.h"

namespace telvix::serial {

// Stands between the port and the operator's message sink: while closed, a failure is kept as
// the reason of the loss instead of being shown, so that a link that waits for its device comes
// back without anybody having to dismiss a message first. Either way the last failure is kept.
//
// Open() and Close() on the owner's thread; ShowMessage from any thread.
class LinkMessageGate : public MessageSink {
  public:
    explicit LinkMessageGate(MessageSink& operatorSink) : m_operatorSink(operatorSink) {}

    void ShowMessage(const std::string& text) override;

    void Open() { m_quiet = false; }
    void Close() { m_quiet = true; }
    bool Quiet() const { return m_quiet; }
    // The last failure, its reason in brackets after it on one line ("Reading of serial
    // communication has problem. (The device has been disconnected)"); empty when none came.
    std::string TakeLastFailure();

    // The link's two-line texts on one line, the reason in brackets.
    static std::string OneLine(const std::string& text);

  private:
    MessageSink& m_operatorSink;
    std::atomic<bool> m_quiet{false};
    std::mutex m_mutex;
    std::string m_lastFailure;
};

}  // namespace telvix::serial
