#include "cli/MonitorCommand.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "cli/BlockOutput.h"
#include "cli/CaptureRecorder.h"
#include "cli/ExitStatus.h"
#include "cli/FlushingListener.h"
#include "cli/LinkWatch.h"
#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/MonitorPublishing.h"
#include "cli/NewFileCheck.h"
#include "cli/OutputErrors.h"
#include "cli/OwnerLoop.h"
#include "cli/OwnerTimerIds.h"
#include "cli/PortMessageSink.h"
#include "cli/StopSignals.h"
#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"
#include "core/result/Outcome.h"
#include "encode/CsvEventWriter.h"
#include "encode/JsonEventWriter.h"
#include "serial/link/LinkMessageGate.h"
#include "serial/port/DevicePath.h"
#include "session/DeviceMetadata.h"
#include "session/SessionFormat.h"
#include "session/SessionRecording.h"

namespace telvix::cli {

namespace {

constexpr const char* kTool = "telvix-cli monitor";
constexpr std::chrono::milliseconds kRecordFlushPeriod{1000};

std::unique_ptr<EventWriter> MakeWriter(OutputFormat format, EventTimeStamp stamp) {
    if (format == OutputFormat::Csv) {
        return std::make_unique<CsvEventWriter>(std::cout, stamp);
    }
    return std::make_unique<JsonEventWriter>(std::cout, stamp);
}

// A session that cannot be created ends the monitor before it starts; one that fails later
// stops recording while monitoring goes on.
int ReportSessionFailure(const session::SessionRecording& session, const Outcome& failure,
                         int status, bool whileMonitoring) {
    std::cerr << kTool << ": " << (whileMonitoring ? "session recording stopped: " : "")
              << "cannot write '" << session.Path() << "': " << failure.Text() << '\n';
    return status;
}

// Link events as they happen, each written out at once like the reception events, and told to
// any others that follow them (the broker).
class FlushingLinkEvents : public LinkEventListener {
  public:
    FlushingLinkEvents(LinkEventListener& inner, std::function<void()> flush)
        : m_inner(inner), m_flush(std::move(flush)) {}
    void Also(LinkEventListener& listener) { m_others.push_back(&listener); }
    void OnLinkEvent(const LinkEvent& event) override {
        for (LinkEventListener* other : m_others) {
            other->OnLinkEvent(event);
        }
        m_inner.OnLinkEvent(event);
        m_flush();
    }

  private:
    LinkEventListener& m_inner;
    std::function<void()> m_flush;
    std::vector<LinkEventListener*> m_others;
};

int ReportRecordingFailure(const CaptureRecorder& recorder, int status) {
    std::cerr << kTool << ": cannot write '" << recorder.Path() << "': " << recorder.Error()
              << '\n';
    return status;
}

// A file that is there, or one that cannot be made, is refused before the port is opened.
int RefuseUnusableFiles(const MonitorSettings& settings) {
    for (const std::string* path : {&settings.recordPath, &settings.sessionPath}) {
        if (path->empty()) {
            continue;
        }
        if (const std::string refusal = NewFileRefusal(*path, settings.overwrite);
            !refusal.empty()) {
            std::cerr << kTool << ": " << refusal << '\n';
            return kExitInputError;
        }
    }
    return kExitOk;
}

// Makes the recordings' files, once the port is open: a port that fails leaves whatever is at
// their paths as it was. The session counts from `linkStart`, taken before the port opened, so
// that every chunk read comes after its start. kExitOk, or the status to end with (told): a
// file that could not be made is an unusable input, a session that could not be written at its
// start a write failure, as it is later.
int StartRecordings(const MonitorSettings& settings, std::chrono::nanoseconds linkStart,
                    std::chrono::nanoseconds wallStart, CaptureRecorder& recorder,
                    session::SessionRecording& sessionRecording) {
    if (!settings.recordPath.empty() && !recorder.Open(settings.recordPath, settings.overwrite)) {
        return ReportRecordingFailure(recorder, kExitInputError);
    }
    const session::ExistingFile existing =
        settings.overwrite ? session::ExistingFile::Replace : session::ExistingFile::Refuse;
    if (settings.sessionPath.empty()) {
        return kExitOk;
    }
    const Outcome started = sessionRecording.Start(
        settings.sessionPath, session::PortRecordingMetadata(settings.port, wallStart),
        settings.maxSize, linkStart, existing);
    if (!started) {
        return ReportSessionFailure(sessionRecording, started,
                                    sessionRecording.Refused() ? kExitInputError : kExitFailure,
                                    false);
    }
    return kExitOk;
}

}  // namespace

int RunMonitor(const MonitorSettings& settings) {
    for (const std::string& refusal : {publish::OptionsWithoutBrokerRefusal(settings.publish),
                                       publish::RemoteCommandRefusal(settings.publish)}) {
        if (!refusal.empty()) {
            std::cerr << kTool << ": " << refusal << '\n';
            return kExitInputError;
        }
    }
    if (const int refused = RefuseUnusableFiles(settings); refused != kExitOk) {
        return refused;
    }
    CaptureRecorder recorder;
    // A flood prints thousands of lines a second, flushed once per batch of received bytes.
    BlockOutput blockOutput(std::cout, STDOUT_FILENO);
    SteadyClock clock;
    const bool recordSession = !settings.sessionPath.empty();
    session::SessionRecording sessionRecording;

    OwnerLoop loop;
    // Before the serial worker exists, which must inherit the blocked signals.
    StopSignals signals(loop.Queue());
    LiveDecoder decoder(loop.Timers());
    const std::unique_ptr<EventWriter> writer =
        MakeWriter(settings.format, recordSession ? EventTimeStamp::Utc : EventTimeStamp::Omitted);
    // Events that cannot be written are lost: the monitor ends rather than run on printing
    // nothing, and closes its recording as on any other end.
    int outputError = 0;
    const auto flush = [&recorder, &outputError] {
        // A long event may have failed already while it was written, leaving errno set.
        if (outputError == 0) {
            if (std::cout) {
                errno = 0;
                std::cout.flush();
            }
            outputError = OutputErrorOf(std::cout);
        }
        recorder.Flush();
    };
    FlushingListener listener(*writer, flush);
    FlushingLinkEvents linkEvents(*writer, flush);
    TelemetryFanOut receptions;
    std::cout.flush();

    PortMessageSink messages(kTool, DevicePathForPort(settings.port));
    // With reconnection on, a loss is told as a link event rather than as an error.
    LinkMessageGate gate(messages);
    LiveLink link(loop, settings.port, gate, [&](std::span<const std::uint8_t> bytes) {
        listener.BeginBatch();
        for (const std::uint8_t byte : bytes) {
            recorder.Write(byte);
            decoder.OnByte(byte);
        }
        listener.EndBatch();
    });
    LinkWatch watch(loop, link, gate, linkEvents, clock, settings.reconnect);
    std::unique_ptr<MonitorPublishing> publishing;
    if (settings.publish.url) {
        publishing = std::make_unique<MonitorPublishing>(settings.publish, loop, link, decoder);
        if (!publishing->Start()) {
            return kExitInputError;
        }
        publishing->ListenTo(receptions);
        linkEvents.Also(publishing->LinkEvents());
    }
    // Queued for the broker and recorded before it is printed: an event a reader saw is never
    // lost to them, even when the monitor is killed in between.
    if (recordSession) {
        receptions.Add(sessionRecording.EventLog());
    }
    receptions.Add(listener);
    receptions.Add(watch.Health());
    // A session's events carry the times of its chunks, so that decoding it gives them again.
    decoder.Monitor().SetListener(receptions,
                                  recordSession ? sessionRecording.EventClock() : clock);
    // A frame the lost line cut short must not take the first bytes of the new one.
    watch.SetOnConnected([&decoder] { decoder.Monitor().ResetReceivePosition(); });
    watch.Started(settings.port);
    if (recordSession) {
        link.SetReceiveTap([&sessionRecording](std::span<const std::uint8_t> bytes,
                                               std::chrono::nanoseconds readAt) {
            sessionRecording.OnReceived(bytes, readAt);
        });
    }
    // A failed session is told once, and monitoring goes on without it.
    bool sessionFailed = false;
    // Only while there is something to keep, so that an idle monitor sleeps.
    if (recordSession) {
        loop.Timers().Start(
            kSessionCommitTimer, session::kCommitPeriod, OwnerLoop::Clock::now(), [&](int) {
                if (sessionFailed) {
                    return;
                }
                const Outcome committed = sessionRecording.Commit();
                if (!committed) {
                    sessionFailed = true;
                    ReportSessionFailure(sessionRecording, committed, kExitFailure, true);
                }
            });
    }
    // Bytes that make no event (noise, a frame cut short) reach the file as well.
    if (!settings.recordPath.empty()) {
        loop.Timers().Start(kRecordFlushTimer, kRecordFlushPeriod, OwnerLoop::Clock::now(),
                            [&recorder](int) { recorder.Flush(); });
    }
    const std::chrono::nanoseconds linkStart = clock.Now();
    const std::chrono::nanoseconds wallStart = session::SessionRecording::WallNow();
    const bool opened = link.Open();
    const int startStatus =
        opened ? StartRecordings(settings, linkStart, wallStart, recorder, sessionRecording)
               : kExitOk;
    if (opened && startStatus == kExitOk) {
        loop.RunUntil([&] {
            return signals.Requested() || watch.DeviceGone() || !recorder.Error().empty() ||
                   outputError != 0 || (publishing && publishing->Failed());
        });
    }
    link.Close();
    if (publishing) {
        publishing->Finish();
        if (publishing->Failed()) {
            std::cerr << kTool << ": " << publishing->Error() << '\n';
            return kExitFailure;
        }
    }
    decoder.Monitor().ClearListener();
    if (startStatus != kExitOk) {
        return startStatus;
    }
    if (outputError == 0 && std::cout) {
        errno = 0;
        std::cout.flush();
        outputError = OutputErrorOf(std::cout);
    }
    if (!recorder.Close()) {
        return ReportRecordingFailure(recorder, kExitFailure);
    }
    if (const Outcome closed = sessionRecording.Close(); !closed && !sessionFailed) {
        return ReportSessionFailure(sessionRecording, closed, kExitFailure, true);
    }
    if (outputError != 0) {
        return ReportOutputFailure(outputError);
    }
    if (watch.DeviceGone()) {
        return kExitDeviceLost;
    }
    return opened && !sessionFailed ? kExitOk : kExitFailure;
}

}  // namespace telvix::cli
