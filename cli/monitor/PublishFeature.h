#pragma once

#include <memory>

#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/MonitorPublishing.h"
#include "cli/OwnerLoop.h"
#include "cli/monitor/FlushingLinkEvents.h"
#include "core/model/TelemetryFanOut.h"
#include "publish/PublishOptions.h"

namespace telvix::cli {

// The monitor's publishing to a broker (`--publish`): its events and link events queued for
// the broker, remote commands where allowed. Without a broker every call does nothing.
class PublishFeature {
  public:
    PublishFeature(const publish::PublishOptions& options, OwnerLoop& loop, LiveLink& link,
                   LiveDecoder& decoder);

    // Opens the queue and starts connecting; false after telling why not.
    bool Start();
    // Publishes the events `receptions` hands on and the link's events from now.
    void Follow(core::TelemetryFanOut& receptions, FlushingLinkEvents& linkEvents);
    // A queue that cannot be written: the monitor should end.
    bool Failed() const { return m_publishing && m_publishing->Failed(); }
    // Gives the broker a moment to take what is queued and the last state. kExitOk, or
    // kExitFailure after telling why the queue failed.
    int Finish();

  private:
    std::unique_ptr<MonitorPublishing> m_publishing;
};

}  // namespace telvix::cli
