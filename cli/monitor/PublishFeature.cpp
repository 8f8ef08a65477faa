/*
 * Passes the monitor's publishing calls on to an object that is created only when a broker URL is
 * given; its pointer being null is how the other methods know there is nothing to do.
 */
#include "cli/monitor/PublishFeature.h"

#include <iostream>

#include "cli/ExitStatus.h"
#include "cli/monitor/MonitorTool.h"

namespace telvix::cli {

PublishFeature::PublishFeature(const publish::PublishOptions& options, OwnerLoop& loop,
                               LiveLink& link, LiveDecoder& decoder) {
    if (options.url) {
        m_publishing = std::make_unique<MonitorPublishing>(options, loop, link, decoder);
    }
}

bool PublishFeature::Start() {
    // Having no broker counts as a successful start.
    return !m_publishing || m_publishing->Start();
}

void PublishFeature::Follow(core::TelemetryFanOut& receptions, FlushingLinkEvents& linkEvents) {
    if (m_publishing) {
        m_publishing->ListenTo(receptions);
        linkEvents.Also(m_publishing->LinkEvents());
    }
}

int PublishFeature::Finish() {
    if (!m_publishing) {
        return kExitOk;
    }
    m_publishing->Finish();
    // Asked after Finish, so that a failure during the last deliveries counts as well.
    if (m_publishing->Failed()) {
        std::cerr << kMonitorTool << ": " << m_publishing->Error() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace telvix::cli
