#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/result/Outcome.h"
#include "sim/ModuleSimulator.h"
#include "sim/PtyModule.h"
#include "sim/ReplaySource.h"

namespace telvix::sim {

// One byte of 8N1 at 9600 baud: ten bit times.
inline constexpr std::chrono::nanoseconds kLineByteTime{1'041'667};

struct RunnerOptions {
    SimulatorOptions module;
    // Frames a second; 0 sends frames as fast as the pseudo-terminal takes them, unpaced.
    // Rates beyond what 9600 baud carries speed the line up instead of falling behind.
    double framesPerSecond = 1.0;
    std::uint64_t frameLimit = 0;  // stop after this many frames; 0: never
    // A capture or recording to play instead of the vehicle; a timed one (a session's chunks)
    // plays each piece at its own time, an untimed one paced like the vehicle's frames.
    std::shared_ptr<ReplaySource> replay;
    // How many times faster than recorded a timed replay runs; 0: as fast as possible.
    double replaySpeed = 1.0;
    // Send nothing until a program has opened the port (and had a moment to clear it), so
    // that a replay's beginning is not lost on a port nobody reads yet.
    bool waitForReader = false;
    std::chrono::nanoseconds byteTime = kLineByteTime;
    // After the last frame, how long to wait at most for the port's reader to take the rest.
    std::chrono::milliseconds drainTimeout{10'000};
};

// A virtual module on a pseudo-terminal, run by a thread of its own: it sends telemetry paced
// like a 9600-baud line, answers commands between frames and sleeps and wakes like the module.
// Start the thread with Start(); Stop() (or destruction) ends and joins it.
class SimulatorRunner {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens the pseudo-terminal at once, so its path is known before the thread runs; the
    // reason when that, or what the runner needs beside it, cannot be had.
    static core::OutcomeOf<std::unique_ptr<SimulatorRunner>> Open(RunnerOptions options);
    ~SimulatorRunner();
    SimulatorRunner(const SimulatorRunner&) = delete;
    SimulatorRunner& operator=(const SimulatorRunner&) = delete;

    // The device a program opens as the module's serial port, e.g. /dev/pts/7.
    const std::string& DevicePath() const { return m_pty.DevicePath(); }

    void Start();
    // Asks the thread to end and waits for it; safe to call more than once.
    void Stop();

    // True once the run has ended by itself: the frame limit reached and the output taken by
    // the reader (or the drain time over), the capture played, or a failure (see Error()).
    bool WaitUntilFinished(std::chrono::milliseconds timeout);
    // Empty unless the run ended on a failure of the line.
    std::string Error() const;
    std::uint64_t FramesSent() const { return m_framesSent.load(); }

  private:
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    SimulatorRunner(RunnerOptions options, PtyModule pty);
    core::Outcome SetUp();

    struct Piece {
        std::string bytes;
        std::size_t sent = 0;
        TimePoint start;
        Duration byteTime{};
        bool isFrame = false;
        bool Done() const { return sent >= bytes.size(); }
    };

    void Run();
    // Waits until a program opens the port, and a moment more; false when stopped meanwhile.
    bool WaitForReader();
    bool PauseUnlessStopped(Duration pause);
    bool ReadCommands(TimePoint now);
    bool TakeNextPiece(TimePoint now);
    std::optional<std::string> NextSourceBytes();
    const TimedBytes* PeekReplay();
    void BeginPiece(std::string bytes, TimePoint now, Duration byteTime, bool isFrame);
    bool WriteDueBytes(TimePoint now);
    bool Drained(TimePoint now);
    void WaitForWork(TimePoint now);
    void Finish(std::string error);

    bool Paced() const { return m_options.framesPerSecond > 0; }
    // A timed replay whose next chunk is not due yet; sets when it is due.
    bool TimedReplayWaits(TimePoint now);
    bool TimedReplay() const { return m_options.replay && m_options.replay->Timed(); }
    bool TimedReplayPaced() const { return TimedReplay() && m_options.replaySpeed > 0; }
    Duration FramePeriod() const;

    RunnerOptions m_options;
    PtyModule m_pty;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<std::uint64_t> m_framesSent{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = false;
    std::string m_error;

    // Owned by the thread while it runs.
    std::optional<ModuleSimulator> m_module;
    std::optional<TimedBytes> m_replayAhead;  // read, not yet sent
    std::optional<std::chrono::nanoseconds> m_replayFirstTime;
    TimePoint m_replayStart;
    std::deque<core::CommandFrame> m_replies;
    Piece m_piece;
    TimePoint m_nextFrameAt;
    TimePoint m_lineFreeAt;
    bool m_waitWritable = false;
    bool m_sourceDone = false;
    std::optional<TimePoint> m_drainStart;
    std::optional<TimePoint> m_seenEmptyAt;
};

}  // namespace telvix::sim
