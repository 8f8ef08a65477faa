#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "session/SessionFormat.h"

namespace telvix::app {

class ChunkReception;

// How fast a session plays.
enum class ReplaySpeed { Recorded, TenTimes, Fastest };

// Plays a session's received chunks into a reception on their recorded timing, or faster, and
// seeks: a position is the time since the session's first chunk. The chunks are read from the
// file a stretch at a time as playing needs them. A seek asks the replay library's player for
// the state at the position (which it finds without decoding the whole session before it), warms
// the reception up with the chunks just before the position and hands it that state and the
// receive log's tail; playing on feeds the reception from there. Sent chunks are not played: the
// module is not there to answer.
class ChunkPlayer : public QObject {
    Q_OBJECT

  public:
    // `reception` outlives the player.
    explicit ChunkPlayer(ChunkReception& reception, QObject* parent = nullptr);
    ~ChunkPlayer() override;

    // Opens the session, positioned before its start; the reception is told nothing until the
    // next Rewind, SeekTo or Play. False, with a message for the user in Error() and the session
    // played so far kept, when the file cannot be read as a session.
    bool Open(const std::string& path);
    // Lets go of the file; the player is empty until the next Open.
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Error() const { return m_error; }

    void Play();
    void Pause();
    bool Playing() const { return m_timer.isActive(); }
    void SetSpeed(ReplaySpeed speed);
    ReplaySpeed Speed() const { return m_speed; }
    // Back before the session's first chunk: the reception starts over, and playing on tells
    // of every event from the first.
    void Rewind();
    // Shows the state at `position` (clamped to the session), the chunks up to it included;
    // playing goes on from there. The events on the way are not told.
    void SeekTo(std::chrono::nanoseconds position);

    std::chrono::nanoseconds Position() const { return m_position; }
    std::chrono::nanoseconds Duration() const;
    bool AtEnd() const { return m_position >= Duration(); }
    // The wall-clock time (since the Unix epoch, UTC) the session had at the position.
    std::chrono::nanoseconds WallTime() const;

  signals:
    void PositionChanged();
    void PlayingChanged(bool playing);
    // Played to the end.
    void Finished();

  private:
    // The open session: its reader, where playing goes on, and the library's player that finds
    // the state at a position.
    struct File;

    void OnTick();
    void AdvanceTo(std::chrono::nanoseconds position);
    void PlayFastestSlice();
    void Anchor();
    void Stop(bool finished);
    // One chunk read in play order; a received one goes to the reception.
    void Take(const session::Chunk& chunk);
    void WarmUpTo(std::chrono::nanoseconds position);

    ChunkReception& m_reception;
    std::unique_ptr<File> m_file;
    std::string m_error;
    std::chrono::nanoseconds m_position{};
    // The wall-clock time at a session time: that of the last chunk read, or of the seek's
    // target as the library's player has it.
    std::chrono::nanoseconds m_wallAnchorMono{};
    std::chrono::nanoseconds m_wallAnchor{};
    ReplaySpeed m_speed = ReplaySpeed::Recorded;
    QTimer m_timer;
    // Where a timed play started from: the position then, and the steady clock's time then.
    std::chrono::nanoseconds m_anchorPosition{};
    std::chrono::steady_clock::time_point m_anchorTime;
};

}  // namespace telvix::app
