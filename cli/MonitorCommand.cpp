#include "cli/MonitorCommand.h"

#include <chrono>
#include <cstdint>
#include <span>

#include "cli/ExitStatus.h"
#include "cli/LiveDecoder.h"
#include "cli/OwnerLoop.h"
#include "cli/StopSignals.h"
#include "cli/monitor/CaptureFeature.h"
#include "cli/monitor/LinkWatchFeature.h"
#include "cli/monitor/MonitorRefusals.h"
#include "cli/monitor/OutputFeature.h"
#include "cli/monitor/PublishFeature.h"
#include "cli/monitor/SessionFeature.h"
#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"
#include "session/SessionRecording.h"

namespace telvix::cli {

namespace {

// The recordings' files are made once the port is open: a port that fails leaves whatever is
// at their paths as it was. kExitOk, or the status to end with (told).
int StartRecordings(CaptureFeature& capture, SessionFeature& recording,
                    std::chrono::nanoseconds linkStart, std::chrono::nanoseconds wallStart) {
    if (const int status = capture.Open(); status != kExitOk) {
        return status;
    }
    return recording.Start(linkStart, wallStart);
}

}  // namespace

int RunMonitor(const MonitorSettings& settings) {
    if (const int refused = RefuseUnusableSettings(settings); refused != kExitOk) {
        return refused;
    }
    CaptureFeature capture(settings);
    SessionFeature recording(settings);
    OutputFeature output(settings.format, recording.Stamp(), capture);
    core::SteadyClock clock;
    OwnerLoop loop;
    // Before the serial worker exists, which must inherit the blocked signals.
    StopSignals signals(loop.Queue());
    LiveDecoder decoder(loop.Timers());
    core::TelemetryFanOut receptions;
    LinkWatchFeature link(
        loop, settings,
        [&](std::span<const std::uint8_t> bytes) {
            output.BeginBatch();
            for (const std::uint8_t byte : bytes) {
                capture.Write(byte);
                decoder.OnByte(byte);
            }
            output.EndBatch();
        },
        output.LinkEvents(), clock, decoder);
    PublishFeature publishing(settings.publish, loop, link.Link(), decoder);
    if (!publishing.Start()) {
        return kExitInputError;
    }
    // Queued for the broker and recorded before it is printed: an event a reader saw is never
    // lost to them, even when the monitor is killed in between.
    publishing.Follow(receptions, output.LinkEvents());
    recording.Follow(receptions, link.Link());
    receptions.Add(output.Events());
    receptions.Add(link.Health());
    decoder.Monitor().SetListener(receptions, recording.EventClock(clock));
    recording.CommitPeriodically(loop);
    capture.FlushPeriodically(loop);

    const std::chrono::nanoseconds linkStart = clock.Now();
    const std::chrono::nanoseconds wallStart = session::SessionRecording::WallNow();
    const bool opened = link.Open();
    const int startStatus =
        opened ? StartRecordings(capture, recording, linkStart, wallStart) : kExitOk;
    if (opened && startStatus == kExitOk) {
        loop.RunUntil([&] {
            return signals.Requested() || link.DeviceGone() || capture.Failed() ||
                   output.Failed() || publishing.Failed();
        });
    }

    link.Close();
    if (const int published = publishing.Finish(); published != kExitOk) {
        return published;
    }
    decoder.Monitor().ClearListener();
    if (startStatus != kExitOk) {
        return startStatus;
    }
    output.FlushLast();
    if (const int closed = capture.Close(); closed != kExitOk) {
        return closed;
    }
    if (const int closed = recording.Close(); closed != kExitOk) {
        return closed;
    }
    if (output.Failed()) {
        return output.Status();
    }
    if (link.DeviceGone()) {
        return kExitDeviceLost;
    }
    return opened && !recording.Failed() ? kExitOk : kExitFailure;
}

}  // namespace telvix::cli
