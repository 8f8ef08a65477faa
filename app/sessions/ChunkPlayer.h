#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "SessionFormat.h"

namespace telvix {

// How fast a session plays.
enum class ReplaySpeed { Recorded, TenTimes, Fastest };

// Plays a session's received chunks into a reception on their recorded timing, or faster, and
// seeks: a position is the time since the session's first chunk. A seek starts the reception
// over and gives it every chunk up to the position at once, so what it shows afterwards is the
// state at that instant. Sent chunks are not played: the module is not there to answer.
class ChunkPlayer : public QObject {
    Q_OBJECT

  public:
    // One received chunk, in time order.
    using Feed = std::function<void(const session::Chunk&)>;
    // Back to the state before the session's first chunk.
    using Restart = std::function<void()>;

    ChunkPlayer(Feed feed, Restart restart, QObject* parent = nullptr);

    // Reads the session's chunks and restarts at its beginning, paused. False, with a message
    // for the user in Error(), when the file cannot be read as a session.
    bool Open(const std::string& path);
    const std::string& Error() const { return m_error; }

    void Play();
    void Pause();
    bool Playing() const { return m_timer.isActive(); }
    void SetSpeed(ReplaySpeed speed);
    ReplaySpeed Speed() const { return m_speed; }
    // Shows the state at `position` (clamped to the session); playing goes on from there.
    void SeekTo(std::chrono::nanoseconds position);

    std::chrono::nanoseconds Position() const { return m_position; }
    std::chrono::nanoseconds Duration() const { return m_duration; }
    bool AtEnd() const { return m_next == m_chunks.size() && m_position >= m_duration; }
    // The wall-clock time (since the Unix epoch, UTC) the session had at the position.
    std::chrono::nanoseconds WallTime() const;

  signals:
    void PositionChanged();
    void PlayingChanged(bool playing);
    // Played to the end.
    void Finished();

  private:
    void OnTick();
    void AdvanceTo(std::chrono::nanoseconds position);
    void PlayFastestSlice();
    void Anchor();
    void Stop(bool finished);
    std::chrono::nanoseconds TimeOf(std::size_t chunk) const;

    Feed m_feed;
    Restart m_restart;
    std::string m_error;
    std::vector<session::Chunk> m_chunks;
    std::chrono::nanoseconds m_first{};
    std::chrono::nanoseconds m_firstWall{};
    std::chrono::nanoseconds m_duration{};
    std::chrono::nanoseconds m_position{};
    std::size_t m_next = 0;
    ReplaySpeed m_speed = ReplaySpeed::Recorded;
    QTimer m_timer;
    // Where a timed play started from: the position then, and the steady clock's time then.
    std::chrono::nanoseconds m_anchorPosition{};
    std::chrono::steady_clock::time_point m_anchorTime;
};

}  // namespace telvix
