#pragma once

#include <string>

#include "cli/CommandLine.h"
#include "cli/LinkWatch.h"
#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "cli/PortMessageSink.h"
#include "core/model/LinkEvent.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/link/LinkMessageGate.h"

namespace telvix::cli {

// The monitor's port and its watch: the live link, its failures on standard error, its events
// (connected, lost, waiting, stale, receiving) told to `events`, and with `--reconnect`, a lost
// device awaited and reopened, a loss then told as a link event rather than as an error.
class LinkWatchFeature {
  public:
    LinkWatchFeature(OwnerLoop& loop, const MonitorSettings& settings,
                     LiveLink::BytesHandler onBytes, core::LinkEventListener& events,
                     core::MonotonicClock& clock, LiveDecoder& decoder);

    LiveLink& Link() { return m_link; }
    // Wants the reception events.
    core::TelemetryListener& Health() { return m_watch.Health(); }
    // Opens the port, running the loop until it is open (true) or failed (false, told).
    bool Open();
    // Nothing arrives afterwards.
    void Close() { m_link.Close(); }
    // The device went away and nothing waits for it: the monitor is done.
    bool DeviceGone() const { return m_watch.DeviceGone(); }

  private:
    std::string m_port;
    PortMessageSink m_messages;
    serial::LinkMessageGate m_gate;
    LiveLink m_link;
    LinkWatch m_watch;
};

}  // namespace telvix::cli
