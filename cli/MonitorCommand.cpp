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
#include "OutputErrors.h"
#include "OwnerLoop.h"
#include "PortMessageSink.h"
#include "StopSignals.h"
#include "port/DevicePath.h"
#include "protocol/MonotonicClock.h"

namespace telvix::cli {

namespace {

constexpr const char* kTool = "telvix-cli monitor";
// The display's timers have positive identifiers.
constexpr int kRecordFlushTimer = -1;
constexpr std::chrono::milliseconds kRecordFlushPeriod{1000};

std::unique_ptr<TelemetryListener> MakeWriter(OutputFormat format) {
    if (format == OutputFormat::Csv) {
        return std::make_unique<CsvEventWriter>(std::cout);
    }
    return std::make_unique<JsonEventWriter>(std::cout);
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

    OwnerLoop loop;
    // Before the serial worker exists, which must inherit the blocked signals.
    StopSignals signals(loop.Queue());
    LiveDecoder decoder(loop.Timers());
    const std::unique_ptr<TelemetryListener> writer = MakeWriter(settings.format);
    // Events that cannot be written are lost: the monitor ends rather than run on printing
    // nothing, and closes its recording as on any other end.
    int outputError = 0;
    FlushingListener listener(*writer, [&recorder, &outputError] {
        // A long event may have failed already while it was written, leaving errno set.
        if (outputError == 0) {
            if (std::cout) {
                errno = 0;
                std::cout.flush();
            }
            outputError = OutputErrorOf(std::cout);
        }
        recorder.Flush();
    });
    SteadyClock clock;
    decoder.Monitor().SetListener(listener, clock);
    std::cout.flush();

    PortMessageSink messages(kTool, DevicePathForPort(settings.port));
    LiveLink link(loop, settings.port, messages, [&](std::span<const std::uint8_t> bytes) {
        listener.BeginBatch();
        for (const std::uint8_t byte : bytes) {
            recorder.Write(byte);
            decoder.OnByte(byte);
        }
        listener.EndBatch();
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
    if (outputError == 0 && std::cout) {
        errno = 0;
        std::cout.flush();
        outputError = OutputErrorOf(std::cout);
    }
    if (!recorder.Close()) {
        return ReportRecordingFailure(recorder, kExitFailure);
    }
    if (outputError != 0) {
        return ReportOutputFailure(outputError);
    }
    return link.Failed() ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
