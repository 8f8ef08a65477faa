#pragma once

#include <memory>
#include <string>

#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "cli/RemoteCommandRunner.h"
#include "core/model/TelemetryFanOut.h"
#include "publish/PublishOptions.h"
#include "publish/VehiclePublisher.h"

namespace telvix::cli {

// The monitor's publishing to a broker: the publisher fed with the monitor's events, ticked
// by the loop, and, with remote commands allowed, the runner that sends them on the link.
class MonitorPublishing {
  public:
    MonitorPublishing(const publish::PublishOptions& options, OwnerLoop& loop, LiveLink& link,
                      LiveDecoder& decoder);
    ~MonitorPublishing();

    // Opens the queue and starts connecting; false after printing why not.
    bool Start();
    // Adds the listeners that must hear every event.
    void ListenTo(core::TelemetryFanOut& tee);
    // Publishes the link's events as they happen.
    core::LinkEventListener& LinkEvents() { return *m_publisher; }
    // A queue that cannot be written: the monitor should end.
    bool Failed() const { return !m_publisher->Error().empty(); }
    const std::string& Error() const { return m_publisher->Error(); }
    // Gives the broker a moment to take what is queued and the last state; the connection
    // ends with the publisher, the broker then announcing "offline".
    void Finish();

  private:
    OwnerLoop& m_loop;
    publish::PublishOptions m_options;
    std::unique_ptr<publish::VehiclePublisher> m_publisher;
    std::unique_ptr<RemoteCommandRunner> m_runner;
    bool m_passwordUnreadable = false;
};

}  // namespace telvix::cli
