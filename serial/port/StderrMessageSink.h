#pragma once

#include "serial/port/MessageSink.h"

namespace telvix::serial {

// Messages for a headless owner: one line per message on standard error, nothing to dismiss.
// Safe to call from any thread.
class StderrMessageSink : public MessageSink {
  public:
    void ShowMessage(const std::string& text) override;

    // The sink used by a port that was given none.
    static StderrMessageSink& Shared();
};

}  // namespace telvix::serial
