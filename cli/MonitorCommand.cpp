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
#include "MonitorPublishing.h"
#include "OwnerLoop.h"
#include "PortMessageSink.h"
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

std::unique_ptr<TelemetryListener> MakeWriter(OutputFormat format) {
    if (format == OutputFormat::Csv) {
        return std::make_unique<CsvEventWriter>(std::cout);
    }
    return std::make_unique<JsonEventWriter>(std::cout);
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
    if (const std::string refusal = publish::RemoteCommandRefusal(settings.publish);
        !refusal.empty()) {
        std::cerr << kTool << ": " << refusal << '\n';
        return kExitInputError;
    }
    CaptureRecorder recorder;
    if (!settings.recordPath.empty() && !recorder.Open(settings.recordPath)) {
        return ReportRecordingFailure(recorder, kExitInputError);
    }

    OwnerLoop loop;
    // Before the serial worker exists, which must inherit the blocked signals.
    StopSignals signals(loop.Queue());
    LiveDecoder decoder(loop.Timers());
    const std::unique_ptr<TelemetryListener> writer = MakeWriter(settings.format);
    int outputError = 0;
    FlushingListener listener(*writer, [&recorder, &outputError] {
        std::cout.flush();
        if (!std::cout && outputError == 0) {
            outputError = errno != 0 ? errno : EIO;
        }
        recorder.Flush();
    });
    TeeListener listeners;
    SteadyClock clock;
    std::cout.flush();

    PortMessageSink messages(kTool, DevicePathForPort(settings.port));
    LiveLink link(loop, settings.port, messages, [&](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            recorder.Write(byte);
            decoder.OnByte(byte);
        }
    });
    std::unique_ptr<MonitorPublishing> publishing;
    if (settings.publish.url) {
        publishing = std::make_unique<MonitorPublishing>(settings.publish, loop, link, decoder);
        if (!publishing->Start()) {
            return kExitInputError;
        }
        publishing->ListenTo(listeners);
    }
    // Queued for the broker before it is printed: an event a reader saw is never lost to it,
    // even when the monitor is killed in between.
    listeners.Add(listener);
    decoder.Monitor().SetListener(listeners, clock);
    // Bytes that make no event (noise, a frame cut short) reach the file as well.
    loop.Timers().Start(kRecordFlushTimer, kRecordFlushPeriod, OwnerLoop::Clock::now(),
                        [&recorder](int) { recorder.Flush(); });
    if (link.Open()) {
        loop.RunUntil([&] {
            return signals.Requested() || link.Failed() || !recorder.Error().empty() ||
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
    std::cout.flush();
    if (!recorder.Close()) {
        return ReportRecordingFailure(recorder, kExitFailure);
    }
    if (outputError != 0) {
        return ReportOutputFailure(outputError);
    }
    return link.Failed() ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
