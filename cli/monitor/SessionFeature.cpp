/*
 * Ties a session recording to the monitor's run. Follow connects it to the decoded events and to
 * the raw bytes of the link, Start creates the file, a timer commits what has gathered, and Close
 * ends it. When no session is wanted, the setup methods leave the monitor as it is. A failed
 * commit is remembered in m_failed, which Commit and Close both consult so that the user is told
 * once.
 */
#include "cli/monitor/SessionFeature.h"

#include <iostream>

#include "cli/ExitStatus.h"
#include "cli/OwnerTimerIds.h"
#include "cli/monitor/MonitorTool.h"
#include "core/result/Outcome.h"
#include "session/DeviceMetadata.h"
#include "session/SessionFormat.h"

namespace telvix::cli {

SessionFeature::SessionFeature(const MonitorSettings& settings) : m_settings(settings) {}

encode::EventTimeStamp SessionFeature::Stamp() const {
    return Wanted() ? encode::EventTimeStamp::Utc : encode::EventTimeStamp::Omitted;
}

core::MonotonicClock& SessionFeature::EventClock(core::MonotonicClock& live) {
    return Wanted() ? m_recording.EventClock() : live;
}

void SessionFeature::Follow(core::TelemetryFanOut& receptions, LiveLink& link) {
    if (!Wanted()) {
        return;
    }
    receptions.Add(m_recording.EventLog());
    // The recording gets its bytes through OnChunkReceived on this object, which therefore has to
    // exist for as long as the link delivers.
    link.AddReceiveTap(*this);
}

void SessionFeature::OnChunkReceived(std::span<const std::uint8_t> bytes,
                                     std::chrono::nanoseconds readAt) {
    m_recording.OnReceived(bytes, readAt);
}

void SessionFeature::CommitPeriodically(OwnerLoop& loop) {
    if (!Wanted()) {
        return;
    }
    loop.Timers().Start(kSessionCommitTimer, session::kCommitPeriod, OwnerLoop::Clock::now(),
                        [this](int) { Commit(); });
}

int SessionFeature::Start(std::chrono::nanoseconds linkStart, std::chrono::nanoseconds wallStart) {
    if (!Wanted()) {
        return kExitOk;
    }
    const session::ExistingFile existing =
        m_settings.overwrite ? session::ExistingFile::Replace : session::ExistingFile::Refuse;
    const core::Outcome started = m_recording.Start(
        m_settings.sessionPath, session::PortRecordingMetadata(m_settings.port, wallStart),
        m_settings.maxSize, linkStart, existing);
    if (!started) {
        // A start that the recording refused is an input error, any other a plain failure. The
        // false leaves out the words "session recording stopped", as nothing was being recorded
        // yet.
        return ReportFailure(started, m_recording.Refused() ? kExitInputError : kExitFailure,
                             false);
    }
    return kExitOk;
}

void SessionFeature::Commit() {
    // The timer keeps firing after a failure; without this test each further period would try
    // again and could repeat the message.
    if (m_failed) {
        return;
    }
    if (const core::Outcome committed = m_recording.Commit(); !committed) {
        m_failed = true;
        // The returned status is dropped because a timer callback has nobody to hand it to;
        // m_failed carries the news instead.
        ReportFailure(committed, kExitFailure, true);
    }
}

int SessionFeature::Close() {
    // The recording is closed even after a failed commit, but a second failure is then not told,
    // as the first message already said that recording stopped.
    if (const core::Outcome closed = m_recording.Close(); !closed && !m_failed) {
        return ReportFailure(closed, kExitFailure, true);
    }
    return kExitOk;
}

int SessionFeature::ReportFailure(const core::Outcome& failure, int status,
                                  bool whileMonitoring) const {
    std::cerr << kMonitorTool << ": " << (whileMonitoring ? "session recording stopped: " : "")
              << "cannot write '" << m_recording.Path() << "': " << failure.Text() << '\n';
    return status;
}

}  // namespace telvix::cli
