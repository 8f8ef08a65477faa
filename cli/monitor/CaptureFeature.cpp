/*
 * Writes received bytes to a file through a recorder, with the path as the switch: while it is
 * empty, no file is opened and no flush timer is started. Failures are told in one place, with the
 * status chosen by the caller.
 */
#include "cli/monitor/CaptureFeature.h"

#include <iostream>

#include "cli/ExitStatus.h"
#include "cli/OwnerTimerIds.h"
#include "cli/monitor/MonitorTool.h"

namespace telvix::cli {

CaptureFeature::CaptureFeature(const MonitorSettings& settings)
    : m_path(settings.recordPath), m_overwrite(settings.overwrite) {}

void CaptureFeature::FlushPeriodically(OwnerLoop& loop) {
    if (m_path.empty()) {
        return;
    }
    // The closure holds this object, so it has to exist whenever the loop can still fire the
    // timer.
    loop.Timers().Start(kRecordFlushTimer, kFlushPeriod, OwnerLoop::Clock::now(),
                        [this](int) { m_recorder.Flush(); });
}

int CaptureFeature::Open() {
    if (!m_path.empty() && !m_recorder.Open(m_path, m_overwrite)) {
        return ReportFailure(kExitInputError);
    }
    return kExitOk;
}

int CaptureFeature::Close() {
    return m_recorder.Close() ? kExitOk : ReportFailure(kExitFailure);
}

int CaptureFeature::ReportFailure(int status) const {
    std::cerr << kMonitorTool << ": cannot write '" << m_recorder.Path()
              << "': " << m_recorder.Error() << '\n';
    return status;
}

}  // namespace telvix::cli
