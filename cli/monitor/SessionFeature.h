#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "cli/CommandLine.h"
#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"
#include "core/result/Outcome.h"
#include "encode/EventTimeStamp.h"
#include "session/SessionRecording.h"

namespace telvix::cli {

// The monitor's `--session` file: the chunks the link receives with their times, and the
// events decoded from them, committed on a timer. A session that cannot be created ends the
// monitor before it starts; one that fails later stops recording, told once, while monitoring
// goes on. Without the option it records nothing.
class SessionFeature : private LiveLink::ReceiveTap {
  public:
    explicit SessionFeature(const MonitorSettings& settings);

    bool Wanted() const { return !m_settings.sessionPath.empty(); }
    // A session's events are printed with their times, which a reader then finds in the file.
    encode::EventTimeStamp Stamp() const;
    // The clock the monitor's events take their times from: the session's, so that decoding
    // the session gives them again, or `live` without one.
    core::MonotonicClock& EventClock(core::MonotonicClock& live);
    // Records the events `receptions` hands on from now, and every chunk `link` receives.
    void Follow(core::TelemetryFanOut& receptions, LiveLink& link);
    // Commits what was recorded on a timer of `loop`; only while there is something to keep,
    // so that an idle monitor sleeps.
    void CommitPeriodically(OwnerLoop& loop);
    // Makes the file, once the port is open; the session counts from `linkStart`, taken on the
    // link's clock before the port opened, so that every chunk read comes after its start.
    // kExitOk, or the status to end with (told): a file that could not be made is an unusable
    // input, a session that could not be written at its start a write failure, as it is later.
    int Start(std::chrono::nanoseconds linkStart, std::chrono::nanoseconds wallStart);
    // Recording stopped on a failure while monitoring.
    bool Failed() const { return m_failed; }
    // Finishes the file. kExitOk, or kExitFailure after telling a failure not told before.
    int Close();

  private:
    void OnChunkReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override;
    void Commit();
    int ReportFailure(const core::Outcome& failure, int status, bool whileMonitoring) const;

    const MonitorSettings& m_settings;
    session::SessionRecording m_recording;
    bool m_failed = false;
};

}  // namespace telvix::cli
