#pragma once

#include "core/protocol/LinkQueue.h"

namespace telvix::serial {

// A link queue that also tells whether the worker has taken every byte queued so far: a byte
// taken is one the worker is writing or has written to the port.
class TransmitQueue : public core::LinkQueue {
  public:
    virtual bool Drained() const = 0;
};

}  // namespace telvix::serial
