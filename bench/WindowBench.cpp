// The window offscreen, fed through a real pseudo-terminal and its serial link:
//  - reception in the window alone (bytes handed straight to its byte handler);
//  - end to end under a flood, every frame accounted for, with the lateness of a 10 ms timer
//    on the window's thread;
//  - frame-to-screen latency at the line's pace;
//  - command latency, button handler to the first byte on the master.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchStream.h"
#include "bench/WindowRecording.h"
#include "bench/WindowRig.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::bench {
namespace {

using namespace std::chrono_literals;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void SetQuantiles(benchmark::State& state, const std::string& name,
                  const std::vector<double>& samples) {
    state.counters[name + "_p50_ms"] = Quantile(samples, 0.5);
    state.counters[name + "_p99_ms"] = Quantile(samples, 0.99);
    state.counters[name + "_max_ms"] = Quantile(samples, 1.0);
}

// The window's share alone: bytes handed to its byte handler one by one, as the link does,
// with the repaints they cause run after each pass.
void BM_WindowDirectFeed(benchmark::State& state) {
    const Stream stream = SimulatorStream(1000, false);
    WindowRig rig;
    for (auto _ : state) {
        for (char byte : stream.bytes) {
            rig.Dialog().OnByteReceived(static_cast<std::uint8_t>(byte));
        }
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.frames));
}
BENCHMARK(BM_WindowDirectFeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// As fast as the pseudo-terminal takes it, for about `floodTime`: whole passes of a simulator
// stream, then the window must account for every frame written (accepted or counted as a CRC
// error). The time is from the first byte written to the last frame accounted for. Returns the
// passes written.
std::uint64_t Flood(benchmark::State& state, WindowRig& rig, const Stream& stream,
                    std::chrono::seconds floodTime) {
    const std::uint64_t before = rig.Counter().Frames();
    std::atomic<std::uint64_t> passes{0};
    std::atomic<bool> writing{true};
    std::atomic<bool> failed{false};
    TimerLateness probe(10ms);
    probe.Start();
    const double windowCpuStart = ThreadCpuSeconds();
    const double processCpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::thread writer([&] {
        while (Clock::now() - start < floodTime) {
            if (!WriteAll(rig.MasterFd(), stream.bytes)) {
                failed = true;
                break;
            }
            ++passes;
        }
        writing = false;
    });
    const bool accounted = WindowRig::RunUntil(
        [&] { return !writing && rig.Counter().Frames() - before >= passes * stream.frames; },
        floodTime + 120s);
    const auto end = Clock::now();
    const double windowCpu = ThreadCpuSeconds() - windowCpuStart;
    const double processCpu = ProcessCpuSeconds() - processCpuStart;
    probe.Stop();
    writer.join();
    const std::uint64_t written = passes * stream.frames;
    // Per frame, what the window's thread spent on it, and the whole process (the flood's
    // writer, the link's reader and a recording's thread included).
    state.counters["window_us_per_frame"] = windowCpu / static_cast<double>(written) * 1e6;
    state.counters["process_us_per_frame"] = processCpu / static_cast<double>(written) * 1e6;
    const std::uint64_t seen = rig.Counter().Frames() - before;
    state.SetIterationTime(Seconds(end - start));
    state.SetBytesProcessed(static_cast<std::int64_t>(passes * stream.bytes.size()));
    state.counters["frames_written"] = static_cast<double>(written);
    state.counters["frames_lost"] = static_cast<double>(written > seen ? written - seen : 0);
    state.counters["crc_errors"] = static_cast<double>(rig.Counter().rejected);
    state.counters["MB_per_s"] =
        static_cast<double>(passes * stream.bytes.size()) / Seconds(end - start) / 1e6;
    SetQuantiles(state, "timer10ms_late", probe.Samples());
    if (failed || !accounted) {
        state.SkipWithError(failed ? "writing to the line failed"
                                   : "frames missing at the end of the flood");
    }
    return passes;
}

void BM_EndToEndFlood(benchmark::State& state) {
    const Stream stream = SimulatorStream(1000, false);
    WindowRig rig;
    if (!rig.Connect()) {
        state.SkipWithError("the link did not open");
        return;
    }
    for (auto _ : state) {
        Flood(state, rig, stream, std::chrono::seconds(state.range(0)));
    }
}
BENCHMARK(BM_EndToEndFlood)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same flood with a session being recorded, as File -> Record Session records it. Then the
// file must hold every byte received and every frame's event: recorded_lost_bytes and
// recorded_lost_events count what is missing. finish_s is how long finishing the file took
// once the window had taken in the flood (outside the measured time).
void BM_EndToEndFloodRecorded(benchmark::State& state) {
    const Stream stream = SimulatorStream(1000, false);
    WindowRig rig;
    if (!rig.Connect()) {
        state.SkipWithError("the link did not open");
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("telvix-bench-flood-" + std::to_string(getpid()) + ".telvix"))
                                 .string();
    for (auto _ : state) {
        WindowRecording recording(rig, path);
        if (!recording.Start()) {
            state.SkipWithError("the session could not be created");
            break;
        }
        const std::uint64_t passes =
            Flood(state, rig, stream, std::chrono::seconds(state.range(0)));
        const auto finishing = Clock::now();
        const bool finished = static_cast<bool>(recording.Stop());
        state.counters["finish_s"] = Seconds(Clock::now() - finishing);
        const auto summary = recording.Summary();
        if (!finished || !summary) {
            state.SkipWithError("the session could not be written or read back");
            break;
        }
        const auto bytes = static_cast<std::int64_t>(passes * stream.bytes.size());
        const auto events = static_cast<std::int64_t>(passes * stream.frames);
        state.counters["recorded_lost_bytes"] =
            static_cast<double>(std::max<std::int64_t>(0, bytes - summary->receivedBytes));
        state.counters["recorded_lost_events"] = static_cast<double>(
            std::max<std::int64_t>(0, events - summary->frames - summary->crcErrors));
    }
}
BENCHMARK(BM_EndToEndFloodRecorded)
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Notes when the engine speed field paints each numbered frame's value.
class PaintWatch : public QObject {
  public:
    PaintWatch(QLineEdit& field, std::vector<Clock::time_point>& painted,
               std::vector<Clock::time_point>& textSet)
        : m_field(field), m_painted(painted), m_textSet(textSet) {
        field.installEventFilter(this);
        connect(&field, &QLineEdit::textChanged, this,
                [this](const QString& text) { Note(text, m_textSet); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_field && event->type() == QEvent::Paint) {
            Note(m_field.text(), m_painted);
        }
        return false;
    }

  private:
    void Note(const QString& text, std::vector<Clock::time_point>& when) {
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok && number >= 0 && static_cast<std::size_t>(number) < when.size() &&
            when[static_cast<std::size_t>(number)] == Clock::time_point{}) {
            when[static_cast<std::size_t>(number)] = Clock::now();
        }
    }

    QLineEdit& m_field;
    std::vector<Clock::time_point>& m_painted;
    std::vector<Clock::time_point>& m_textSet;
};

// One frame after the other at 9600 baud, each byte written on its own 1.04 ms after the last
// (ten frames a second, 96 bytes each): from the frame's last byte on the master to the paint
// of the engine speed field with the frame's value.
void BM_FrameToScreen(benchmark::State& state) {
    const auto frames = static_cast<std::size_t>(state.range(0));
    constexpr auto kByteTime = std::chrono::nanoseconds(1'041'667);
    WindowRig rig;
    if (!rig.Connect()) {
        state.SkipWithError("the link did not open");
        return;
    }
    auto* field = qobject_cast<QLineEdit*>(rig.Dialog().Control(core::ids::kTacho));
    for (auto _ : state) {
        std::vector<Clock::time_point> lastByte(frames), painted(frames), textSet(frames);
        std::atomic<std::size_t> written{0};
        PaintWatch watch(*field, painted, textSet);
        const auto start = Clock::now();
        std::thread writer([&] {
            auto due = Clock::now();
            // Number 0 is what a reset field might show; start at 1.
            for (std::size_t n = 1; n < frames; ++n) {
                const std::string frame = NumberedFrame(static_cast<int>(n));
                for (char byte : frame) {
                    due += kByteTime;
                    std::this_thread::sleep_until(due);
                    WriteAll(rig.MasterFd(), std::string_view(&byte, 1));
                }
                lastByte[n] = Clock::now();
                written = n + 1;
            }
        });
        WindowRig::RunUntil(
            [&] { return written == frames && painted[frames - 1] != Clock::time_point{}; },
            std::chrono::seconds(frames) + 30s);
        writer.join();
        state.SetIterationTime(Seconds(Clock::now() - start));
        std::vector<double> toScreen, toText;
        std::size_t missed = 0;
        for (std::size_t n = 1; n < frames; ++n) {
            if (painted[n] == Clock::time_point{}) {
                ++missed;
                continue;
            }
            toScreen.push_back(Millis(painted[n] - lastByte[n]));
            toText.push_back(Millis(textSet[n] - lastByte[n]));
        }
        SetQuantiles(state, "to_screen", toScreen);
        SetQuantiles(state, "to_text", toText);
        state.counters["frames_not_painted"] = static_cast<double>(missed);
    }
}
BENCHMARK(BM_FrameToScreen)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Reads the master and notes when the first byte after each arming arrives.
class LineReader {
  public:
    explicit LineReader(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~LineReader() {
        m_stop = true;
        m_thread.join();
    }
    void Arm() {
        m_first = Clock::time_point{};
        m_count = 0;
    }
    std::size_t Count() const { return m_count; }
    Clock::time_point First() const { return m_first; }

  private:
    void Run() {
        std::array<char, 256> buffer{};
        while (!m_stop) {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0) {
                continue;
            }
            const auto now = Clock::now();
            const ssize_t n = read(m_fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (m_count == 0) {
                    m_first = now;
                }
                m_count += static_cast<std::size_t>(n);
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<Clock::time_point> m_first{};
    std::atomic<std::size_t> m_count{0};
    std::thread m_thread;
};

// The module is awake (it has sent nothing that says otherwise), the line is quiet, and Read
// Program is clicked; from the click to the first byte read on the master.
void BM_CommandLatency(benchmark::State& state) {
    const auto commands = static_cast<int>(state.range(0));
    WindowRig rig;
    if (!rig.Connect()) {
        state.SkipWithError("the link did not open");
        return;
    }
    LineReader reader(rig.MasterFd());
    for (auto _ : state) {
        std::vector<double> latency;
        for (int i = 0; i < commands; ++i) {
            // A quiet moment between commands, as between an operator's clicks.
            WindowRig::RunUntil([] { return false; }, 20ms);
            reader.Arm();
            const auto clicked = Clock::now();
            rig.Click(core::ids::kReadProgramButton);
            if (!WindowRig::RunUntil([&] { return reader.Count() >= 6; }, 5s)) {
                state.SkipWithError("a command did not reach the line");
                return;
            }
            latency.push_back(Millis(reader.First() - clicked));
        }
        state.SetIterationTime(0.001 * Quantile(latency, 0.5));
        SetQuantiles(state, "latency", latency);
    }
}
BENCHMARK(BM_CommandLatency)
    ->Arg(200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvix::bench
