#pragma once

#include <string>

namespace telvix::serial {

// Where the serial link reports a failure the operator must see. The text is fixed English,
// optionally followed by a line break and the system's reason.
//
// ShowMessage returns only when the operator has dismissed the message. It is called from the
// worker thread (port failures) and from the owner's thread (port discovery), so an
// implementation that shows a dialog must run it on the owner's thread: OwnerThreadMessageSink
// does exactly that and also gives up waiting once the worker is being shut down.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace telvix::serial
