#include "sim/SimulatorRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/FrameEndSplitter.h"

namespace telvix::sim {

namespace {

// How often the end of a run looks whether the reader has taken everything.
constexpr auto kDrainPoll = std::chrono::milliseconds(10);
// A longest wait, so that nothing depends on a wake-up that never comes.
constexpr auto kLongestWait = std::chrono::milliseconds(100);
// A program that opens a port usually clears what is waiting in it once it has set the line
// up; the first bytes wait that long, so that they are not among what is cleared.
constexpr auto kReaderSettle = std::chrono::milliseconds(200);

std::string Describe(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

core::OutcomeOf<std::unique_ptr<SimulatorRunner>> SimulatorRunner::Open(RunnerOptions options) {
    core::OutcomeOf<PtyModule> pty = PtyModule::Open();
    if (!pty) {
        return pty.Reason();
    }
    std::unique_ptr<SimulatorRunner> runner(
        new SimulatorRunner(std::move(options), std::move(*pty)));
    if (core::Outcome setUp = runner->SetUp(); !setUp) {
        return setUp;
    }
    return runner;
}

SimulatorRunner::SimulatorRunner(RunnerOptions options, PtyModule pty)
    : m_options(std::move(options)), m_pty(std::move(pty)) {
    if (m_options.replay) {
        // A capture carries its own sleep reports; the receiver stays awake to match them.
        m_options.module.commandTiming.sleepAfter = Duration::zero();
    }
}

core::Outcome SimulatorRunner::SetUp() {
    if (pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        return core::Outcome::Failure(std::string("pipe2: ") + std::strerror(error), error);
    }
    if (m_options.waitForReader) {
        // Watched from now on: a program may open the port as soon as its path is known.
        return m_pty.WatchOpens();
    }
    return core::Outcome::Ok();
}

SimulatorRunner::~SimulatorRunner() {
    Stop();
    for (const int fd : m_stopPipe) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void SimulatorRunner::Start() {
    if (m_thread.joinable() || m_module) {
        return;
    }
    const TimePoint now = Clock::now();
    m_module.emplace(m_options.module, now);
    m_nextFrameAt = now;
    m_lineFreeAt = now;
    m_replayStart = now;
    m_thread = std::thread([this] { Run(); });
}

void SimulatorRunner::Stop() {
    m_stopRequested = true;
    const char wake = 1;
    [[maybe_unused]] const auto ignored = write(m_stopPipe[1], &wake, 1);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool SimulatorRunner::WaitUntilFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, timeout, [this] { return m_finished; });
}

std::string SimulatorRunner::Error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void SimulatorRunner::Finish(std::string error) {
    // Notified under the lock, as everywhere a waiter may go on to destroy what it waited on.
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_error = std::move(error);
    m_finishedChanged.notify_all();
}

SimulatorRunner::Duration SimulatorRunner::FramePeriod() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(1.0 / m_options.framesPerSecond));
}

void SimulatorRunner::Run() {
    if (m_options.waitForReader && !WaitForReader()) {
        return;
    }
    while (!m_stopRequested) {
        const TimePoint now = Clock::now();
        if (!ReadCommands(now)) {
            return;
        }
        if (m_piece.Done() && !TakeNextPiece(now) && m_sourceDone && m_replies.empty() &&
            Drained(now)) {
            // What could be read was played; a failure to read on still ends the run as one.
            Finish(m_options.replay ? m_options.replay->Error() : std::string());
            return;
        }
        if (!WriteDueBytes(Clock::now())) {
            return;
        }
        WaitForWork(Clock::now());
    }
}

bool SimulatorRunner::WaitForReader() {
    pollfd fds[2] = {{m_pty.OpensFd(), POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    while (!m_stopRequested && (fds[0].revents & POLLIN) == 0) {
        poll(fds, 2, -1);
    }
    m_pty.StopWatchingOpens();
    if (!PauseUnlessStopped(kReaderSettle)) {
        return false;
    }
    const TimePoint now = Clock::now();
    m_nextFrameAt = now;
    m_lineFreeAt = now;
    m_replayStart = now;
    return true;
}

bool SimulatorRunner::PauseUnlessStopped(Duration pause) {
    pollfd stop{m_stopPipe[0], POLLIN, 0};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(pause);
    poll(&stop, 1, static_cast<int>(milliseconds.count()));
    return !m_stopRequested;
}

bool SimulatorRunner::ReadCommands(TimePoint now) {
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t count = read(m_pty.MasterFd(), buffer, sizeof buffer);
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i) {
                if (auto reply = m_module->OnByteReceived(buffer[i], now)) {
                    m_replies.push_back(*reply);
                }
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EIO)) {
            return true;  // EIO: nobody at the port just now, which the line survives
        }
        Finish(Describe("reading the line", count == 0 ? EIO : errno));
        return false;
    }
}

bool SimulatorRunner::TakeNextPiece(TimePoint now) {
    const Duration lineByteTime = Paced() ? Duration(m_options.byteTime) : Duration::zero();
    if (!m_replies.empty()) {
        const core::CommandFrame reply = m_replies.front();
        m_replies.pop_front();
        BeginPiece(std::string(reply.begin(), reply.end()), now, lineByteTime, false);
        return true;
    }
    const bool scheduled = Paced() && !m_options.replay;
    if (m_sourceDone || (scheduled && now < m_nextFrameAt)) {
        return false;
    }
    if (TimedReplayWaits(now)) {
        return false;
    }
    std::optional<std::string> bytes = NextSourceBytes();
    if (!bytes) {
        return false;
    }
    // A recorded chunk was handed over whole, and goes out so.
    Duration byteTime = TimedReplay() ? Duration::zero() : lineByteTime;
    if (scheduled) {
        const Duration period = FramePeriod();
        // A rate beyond the line's speed gets a faster line rather than a growing delay.
        byteTime = std::min(byteTime, period / static_cast<Duration::rep>(bytes->size()));
        m_nextFrameAt += period;
        if (m_nextFrameAt < now) {
            m_nextFrameAt = now;  // fell behind (nobody reading): do not burst to catch up
        }
    }
    BeginPiece(std::move(*bytes), now, byteTime, !m_options.replay);
    return true;
}

bool SimulatorRunner::TimedReplayWaits(TimePoint now) {
    const TimedBytes* next = TimedReplayPaced() ? PeekReplay() : nullptr;
    if (next == nullptr) {
        return false;
    }
    if (!m_replayFirstTime) {
        m_replayFirstTime = next->at;
    }
    const std::chrono::nanoseconds sinceFirst = next->at - *m_replayFirstTime;
    m_nextFrameAt = m_replayStart +
                    std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::nano>(
                        static_cast<double>(sinceFirst.count()) / m_options.replaySpeed));
    return now < m_nextFrameAt;
}

// The replay's next piece, read ahead so that its time is known before it is due; nullptr
// at the replay's end.
const TimedBytes* SimulatorRunner::PeekReplay() {
    if (!m_replayAhead && !m_sourceDone) {
        m_replayAhead = m_options.replay->Next();
        m_sourceDone = !m_replayAhead;
    }
    return m_replayAhead ? &*m_replayAhead : nullptr;
}

std::optional<std::string> SimulatorRunner::NextSourceBytes() {
    if (m_options.replay) {
        if (PeekReplay() == nullptr) {
            return std::nullopt;
        }
        std::string piece = std::move(m_replayAhead->bytes);
        m_replayAhead.reset();
        return piece;
    }
    const FrameOutput output = m_module->NextFrame(Clock::now());
    m_sourceDone = m_options.frameLimit > 0 && m_module->FramesBuilt() >= m_options.frameLimit;
    return output.noise + output.frame;
}

void SimulatorRunner::BeginPiece(std::string bytes, TimePoint now, Duration byteTime,
                                 bool isFrame) {
    m_piece.bytes = std::move(bytes);
    m_piece.sent = 0;
    m_piece.start = std::max(now, m_lineFreeAt);
    m_piece.byteTime = byteTime;
    m_piece.isFrame = isFrame;
}

bool SimulatorRunner::WriteDueBytes(TimePoint now) {
    if (m_piece.Done() || m_waitWritable) {
        return true;
    }
    std::size_t due = m_piece.bytes.size() - m_piece.sent;
    if (m_piece.byteTime > Duration::zero()) {
        if (now < m_piece.start) {
            return true;
        }
        const auto onTheLine =
            static_cast<std::size_t>((now - m_piece.start) / m_piece.byteTime) + 1;
        due = std::min(due, onTheLine > m_piece.sent ? onTheLine - m_piece.sent : 0);
    }
    if (due == 0) {
        return true;
    }
    const ssize_t written = write(m_pty.MasterFd(), m_piece.bytes.data() + m_piece.sent, due);
    if (written < 0) {
        if (errno == EAGAIN) {
            m_waitWritable = true;  // the port's buffer is full: nobody is reading
            return true;
        }
        if (errno == EINTR) {
            return true;
        }
        Finish(Describe("writing the line", errno));
        return false;
    }
    m_piece.sent += static_cast<std::size_t>(written);
    if (m_piece.Done()) {
        m_lineFreeAt = std::max(now, m_piece.start + m_piece.byteTime * static_cast<Duration::rep>(
                                                                            m_piece.bytes.size()));
        if (m_piece.isFrame) {
            ++m_framesSent;
        }
    }
    return true;
}

bool SimulatorRunner::Drained(TimePoint now) {
    if (!m_drainStart) {
        m_drainStart = now;
    }
    if (now - *m_drainStart >= m_options.drainTimeout) {
        return true;
    }
    if (now < m_lineFreeAt || m_pty.UnreadBytes() > 0) {
        m_seenEmptyAt.reset();
        return false;
    }
    // Written bytes reach the port's queue a moment later; empty twice in a row means taken.
    if (!m_seenEmptyAt) {
        m_seenEmptyAt = now;
        return false;
    }
    return now - *m_seenEmptyAt >= kDrainPoll;
}

void SimulatorRunner::WaitForWork(TimePoint now) {
    Duration wait = kLongestWait;
    if (m_waitWritable) {
        // Wait for room in the port's buffer (below), or a command.
    } else if (!m_piece.Done()) {
        const TimePoint nextByte =
            m_piece.start + m_piece.byteTime * static_cast<Duration::rep>(m_piece.sent);
        wait = std::max(Duration::zero(), nextByte - now);
    } else if (!m_replies.empty()) {
        wait = Duration::zero();
    } else if (!m_sourceDone) {
        const bool scheduled = (Paced() && !m_options.replay) || TimedReplayPaced();
        wait = scheduled ? std::max(Duration::zero(), m_nextFrameAt - now) : Duration::zero();
    } else {
        wait = kDrainPoll;
    }
    wait = std::min<Duration>(wait, kLongestWait);

    pollfd fds[2] = {
        {m_pty.MasterFd(), static_cast<short>(POLLIN | (m_waitWritable ? POLLOUT : 0)), 0},
        {m_stopPipe[0], POLLIN, 0},
    };
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000),
                           static_cast<long>(nanoseconds % 1'000'000'000)};
    if (ppoll(fds, 2, &timeout, nullptr) > 0 && (fds[0].revents & POLLOUT) != 0) {
        m_waitWritable = false;
    }
}

}  // namespace telvix::sim
