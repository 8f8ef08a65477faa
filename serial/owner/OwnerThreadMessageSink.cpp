#include "serial/owner/OwnerThreadMessageSink.h"

#include <utility>

namespace telvix::serial {

OwnerThreadMessageSink::OwnerThreadMessageSink(OwnerThreadInvoker& invoker, ShowFunction show)
    : m_invoker(invoker), m_show(std::move(show)) {}

void OwnerThreadMessageSink::ShowMessage(const std::string& text) {
    // The closure owns copies: a reporting thread released by shut-down leaves before the
    // closure may run.
    m_invoker.Invoke([show = m_show, text] { show(text); });
}

}  // namespace telvix::serial
