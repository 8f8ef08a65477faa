// A day of a module in one go: the simulated module floods a pseudo-terminal with 864,000
// frames (ten a second for a day), every tenth with a wrong CRC, into the window (off screen) as
// fast as the line carries them. Passes when every good frame was decoded, every bad one counted in
// the CRC-error field, and the resident memory after the run is within 10 MB of what it was after
// the first 10,000 frames.
//
//   telvix_longrun [--frames N] [--corrupt N]
//
// The module runs on a thread of this process (the simulator's library): it starts sending only
// once the window has the port open, because the window discards what a port held before it
// was opened, as it must.
//
// Prints progress every ten seconds and the figures at the end; exit status 0 when it passed.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/Resources.h"
#include "app/dialog/MonitorDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "app/layout/ControlText.h"
#include "app/process/MemoryPolicy.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "sim/SimulatorRunner.h"
#include "tests/window-support/NoPortNames.h"

namespace telvix {
namespace {

constexpr std::int64_t kMemorySampleFrames = 10'000;
constexpr std::int64_t kAllowedGrowthKb = 10 * 1024;
// Without a frame for this long after the module has sent its last, the rest is lost.
constexpr qint64 kStallMs = 30'000;

struct Settings {
    std::int64_t frames = 864'000;
    std::int64_t corruptEvery = 10;
};

bool ParseArguments(const QStringList& arguments, Settings& settings) {
    for (int i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) {
            return false;
        }
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        bool number = true;
        if (name == "--frames") {
            settings.frames = value.toLongLong(&number);
        } else if (name == "--corrupt") {
            settings.corruptEvery = value.toLongLong(&number);
        } else {
            return false;
        }
        if (!number) {
            return false;
        }
    }
    return settings.frames > 0 && settings.corruptEvery > 0;
}

std::int64_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

// Counts what reception completes and takes the memory sample once the first frames are in.
class RunCounter : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent&) override {
        ++accepted;
        AfterFrame();
    }
    void OnCrcError(const core::CrcErrorEvent&) override {
        ++rejected;
        AfterFrame();
    }
    void OnReply(const core::ReplyEvent&) override { ++replies; }

    std::int64_t Total() const { return accepted + rejected; }

    std::int64_t accepted = 0;
    std::int64_t rejected = 0;
    std::int64_t replies = 0;
    std::int64_t residentAtSampleKb = -1;
    qint64 sampleMs = -1;
    QElapsedTimer clock;
    // Event times are not looked at.
    core::ZeroClock eventClock;

  private:
    void AfterFrame() {
        if (Total() == kMemorySampleFrames) {
            residentAtSampleKb = ResidentKb();
            sampleMs = clock.elapsed();
        }
    }
};

bool Check(bool condition, const std::string& what) {
    std::cout << (condition ? "ok:   " : "FAIL: ") << what << '\n';
    return condition;
}

sim::RunnerOptions Module(const Settings& settings) {
    sim::RunnerOptions options;
    options.framesPerSecond = 0;
    options.frameLimit = static_cast<std::uint64_t>(settings.frames);
    options.module.corruptEvery = static_cast<std::uint64_t>(settings.corruptEvery);
    options.drainTimeout = std::chrono::milliseconds(kStallMs);
    return options;
}

int Run(const Settings& settings) {
    core::OutcomeOf<std::unique_ptr<sim::SimulatorRunner>> opened =
        sim::SimulatorRunner::Open(Module(settings));
    if (!opened) {
        std::cerr << "telvix_longrun: " << opened.Text() << '\n';
        return 1;
    }
    sim::SimulatorRunner& module = **opened;

    test::NoPortNames noPorts;
    app::LinkOptions options;
    options.portNames = &noPorts;
    options.extraPorts = {module.DevicePath()};
    app::MonitorDialog window(std::move(options));
    RunCounter counter;
    window.Monitor().SetListener(counter, counter.eventClock);
    window.show();

    QEventLoop loop;
    bool moduleStarted = false;
    QTimer progress;
    std::int64_t lastTotal = -1;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QObject::connect(&progress, &QTimer::timeout, [&] {
        if (counter.Total() != lastTotal) {
            lastTotal = counter.Total();
            sinceProgress.restart();
        }
        const bool done = counter.Total() >= settings.frames;
        const bool stalled = module.WaitUntilFinished(std::chrono::milliseconds(0)) &&
                             sinceProgress.elapsed() > kStallMs;
        if (done || stalled || !window.Link().MessagesShown().empty()) {
            loop.quit();
        }
        if (!moduleStarted && window.Link().Running() &&
            app::ControlText(window.Control(core::ids::kStartStopButton)) == "Stop") {
            moduleStarted = true;
            module.Start();
        }
    });
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const qint64 ms = counter.clock.elapsed();
        std::cout << counter.Total() << " frames in " << ms / 1000 << " s ("
                  << (ms > 0 ? counter.Total() * 1000 / ms : 0) << " frames/s), RSS "
                  << ResidentKb() << " kB" << std::endl;
    });
    progress.start(50);
    report.start(10'000);

    counter.clock.start();
    qobject_cast<QAbstractButton*>(window.Control(core::ids::kStartStopButton))->click();
    loop.exec();
    const qint64 runMs = counter.clock.elapsed();
    window.Link().Stop();
    QElapsedTimer settling;
    settling.start();
    while ((window.Link().Running() || window.Display().HasPendingUpdates()) &&
           settling.elapsed() < kStallMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::int64_t residentAtEndKb = ResidentKb();
    const QString crcField = app::ControlText(window.Control(core::ids::kCrcErrors));
    window.Monitor().ClearListener();
    window.close();
    module.Stop();

    const std::int64_t bad = settings.frames / settings.corruptEvery;
    const std::int64_t good = settings.frames - bad;
    std::cout << "\nframes:           " << module.FramesSent() << " sent, every "
              << settings.corruptEvery << "th with a wrong CRC\n"
              << "time:             " << runMs / 1000.0 << " s ("
              << (runMs > 0 ? counter.Total() * 1000 / runMs : 0) << " frames/s)\n"
              << "decoded:          " << counter.accepted << '\n'
              << "CRC errors:       " << counter.rejected
              << " (field 1063: " << crcField.toStdString() << ")\n"
              << "RSS at " << kMemorySampleFrames << ":     " << counter.residentAtSampleKb
              << " kB (after " << counter.sampleMs / 1000.0 << " s)\n"
              << "RSS at the end:   " << residentAtEndKb << " kB\n\n";

    bool passed = Check(window.Link().MessagesShown().empty(), "no message box");
    passed &=
        Check(counter.accepted == good, "every good frame decoded (" + std::to_string(good) + ")");
    passed &=
        Check(counter.rejected == bad, "every bad frame counted (" + std::to_string(bad) + ")");
    passed &=
        Check(crcField == QString::number(bad), "CRC-error field shows " + std::to_string(bad));
    passed &= Check(counter.residentAtSampleKb > 0 &&
                        residentAtEndKb - counter.residentAtSampleKb <= kAllowedGrowthKb,
                    "resident memory within 10 MB of its size after the first frames");
    return passed ? 0 : 1;
}

}  // namespace
}  // namespace telvix

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    telvix::app::ReturnLargeBuffersAtOnce();
    QApplication app(argc, argv);
    telvix::app::UseDialogStyle();
    telvix::Settings settings;
    if (!telvix::ParseArguments(QApplication::arguments(), settings)) {
        std::cerr << "usage: telvix_longrun [--frames N] [--corrupt N]\n";
        return 2;
    }
    return telvix::Run(settings);
}
