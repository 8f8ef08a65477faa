#include "cli/monitor/LinkWatchFeature.h"

#include <utility>

#include "cli/monitor/MonitorTool.h"
#include "serial/port/DevicePath.h"

namespace telvix::cli {

LinkWatchFeature::LinkWatchFeature(OwnerLoop& loop, const MonitorSettings& settings,
                                   LiveLink::BytesHandler onBytes, core::LinkEventListener& events,
                                   core::MonotonicClock& clock, LiveDecoder& decoder)
    : m_port(settings.port),
      m_messages(kMonitorTool, serial::DevicePathForPort(settings.port)),
      m_gate(m_messages),
      m_link(loop, settings.port, m_gate, std::move(onBytes)),
      m_watch(loop, m_link, m_gate, events, clock, settings.reconnect) {
    // A frame the lost line cut short must not take the first bytes of the new one.
    m_watch.SetOnConnected([&decoder] { decoder.Monitor().ResetReceivePosition(); });
}

bool LinkWatchFeature::Open() {
    m_watch.Started(m_port);
    return m_link.Open();
}

}  // namespace telvix::cli
