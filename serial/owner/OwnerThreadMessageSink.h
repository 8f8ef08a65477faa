#pragma once

#include <functional>
#include <string>

#include "serial/owner/OwnerThreadInvoker.h"
#include "serial/port/MessageSink.h"

namespace telvix::serial {

// Shows every message on the owner's thread, whichever thread reports it, and holds the
// reporting thread until the owner's `show` has returned, i.e. until the operator dismissed the
// message. In the window, `show` runs a modal message box (OK button, no icon).
//
// It shares the worker's OwnerThreadInvoker, so shutting the worker down also releases a worker
// that is waiting for a message to be dismissed; the message is then not shown at all if it had
// not appeared yet.
class OwnerThreadMessageSink : public MessageSink {
  public:
    using ShowFunction = std::function<void(const std::string&)>;

    OwnerThreadMessageSink(OwnerThreadInvoker& invoker, ShowFunction show);

    void ShowMessage(const std::string& text) override;

  private:
    OwnerThreadInvoker& m_invoker;
    ShowFunction m_show;
};

}  // namespace telvix::serial
