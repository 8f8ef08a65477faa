#include "MonitorCommand.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <span>

#include "CaptureRecorder.h"
#include "CsvEventWriter.h"
#include "ExitStatus.h"
#include "FlushingListener.h"
#include "JsonEventWriter.h"
#include "LiveDecoder.h"
#include "LiveLink.h"
#include "OwnerLoop.h"
#include "PortMessageSink.h"
#include "SessionFormat.h"
#include "SessionRecording.h"
#include "StopSignals.h"
#include "TeeListener.h"
#include "port/DevicePath.h"
#include "protocol/MonotonicClock.h"

namespace telvix::cli {

namespace {

constexpr const char* kTool = "telvix-cli monitor";
// The display's timers have positive identifiers.
constexpr int kRecordFlushTimer = -1;
constexpr std::chrono::milliseconds kRecordFlushPeriod{1000};
constexpr int kSessionCommitTimer = -2;

std::unique_ptr<TelemetryListener> MakeWriter(OutputFormat format, EventTimeStamp stamp) {
    if (format == OutputFormat::Csv) {
        return std::make_unique<CsvEventWriter>(std::cout, stamp);
    }
    return std::make_unique<JsonEventWriter>(std::cout, stamp);
}

// A session that cannot be created ends the monitor before it starts; one that fails later
// stops recording while monitoring goes on.
int ReportSessionFailure(const SessionRecording& session, int status, bool whileMonitoring) {
    std::cerr << kTool << ": " << (whileMonitoring ? "session recording stopped: " : "")
              << "cannot write '" << session.Path() << "': " << session.Error() << '\n';
    return status;
}

// Events that cannot be written are lost: the monitor ends rather than run on printing nothing.
int ReportOutputFailure(int error) {
    std::cerr << kTool << ": cannot write standard output: "
              << (error != 0 ? std::strerror(error) : "write failed") << '\n';
    return kExitFailure;
}

int ReportRecordingFailure(const CaptureRecorder& recorder, int status) {
    std::cerr << kTool << ": cannot write '" << recorder.Path() << "': " << recorder.Error()
              << '\n';
    return status;
}

}  // namespace

int RunMonitor(const MonitorSettings& settings) {
    CaptureRecorder recorder;
    if (!settings.recordPath.empty() && !recorder.Open(settings.recordPath)) {
        return ReportRecordingFailure(recorder, kExitInputError);
    }
    SteadyClock clock;
    const bool recordSession = !settings.sessionPath.empty();
    SessionRecording sessionRecording;
    if (recordSession && !sessionRecording.Start(settings.sessionPath, settings.port,
                                                 settings.maxSize, clock.Now())) {
        return ReportSessionFailure(sessionRecording, kExitInputError, false);
    }

    OwnerLoop loop;
    // Before the serial worker exists, which must inherit the blocked signals.
    StopSignals signals(loop.Queue());
    LiveDecoder decoder(loop.Timers());
    const std::unique_ptr<TelemetryListener> writer =
        MakeWriter(settings.format, recordSession ? EventTimeStamp::Utc : EventTimeStamp::Omitted);
    TeeListener printedAndRecorded(*writer, sessionRecording.EventLog());
    int outputError = 0;
    FlushingListener listener(recordSession ? printedAndRecorded : *writer,
                              [&recorder, &outputError] {
                                  std::cout.flush();
                                  if (!std::cout && outputError == 0) {
                                      outputError = errno != 0 ? errno : EIO;
                                  }
                                  recorder.Flush();
                              });
    decoder.Monitor().SetListener(listener, recordSession ? sessionRecording.EventClock() : clock);
    std::cout.flush();

    PortMessageSink messages(kTool, DevicePathForPort(settings.port));
    LiveLink link(loop, settings.port, messages, [&](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            recorder.Write(byte);
            decoder.OnByte(byte);
        }
    });
    if (recordSession) {
        link.SetReceiveTap([&sessionRecording](std::span<const std::uint8_t> bytes,
                                               std::chrono::nanoseconds readAt) {
            sessionRecording.OnReceived(bytes, readAt);
        });
    }
    // A failed session is told once, and monitoring goes on without it.
    bool sessionFailed = false;
    loop.Timers().Start(kSessionCommitTimer, session::kCommitPeriod, OwnerLoop::Clock::now(),
                        [&](int) {
                            if (!sessionFailed && !sessionRecording.Commit()) {
                                sessionFailed = true;
                                ReportSessionFailure(sessionRecording, kExitFailure, true);
                            }
                        });
    // Bytes that make no event (noise, a frame cut short) reach the file as well.
    loop.Timers().Start(kRecordFlushTimer, kRecordFlushPeriod, OwnerLoop::Clock::now(),
                        [&recorder](int) { recorder.Flush(); });
    if (link.Open()) {
        loop.RunUntil([&] {
            return signals.Requested() || link.Failed() || !recorder.Error().empty() ||
                   outputError != 0;
        });
    }
    link.Close();
    decoder.Monitor().ClearListener();
    std::cout.flush();
    if (!recorder.Close()) {
        return ReportRecordingFailure(recorder, kExitFailure);
    }
    if (!sessionRecording.Close() && !sessionFailed) {
        return ReportSessionFailure(sessionRecording, kExitFailure, true);
    }
    if (outputError != 0) {
        return ReportOutputFailure(outputError);
    }
    return link.Failed() || sessionFailed ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
