/*
 * Replays a session's received chunks, held in memory, by handing them to m_feed in order. m_next
 * is the index of the chunk to feed next, and AdvanceTo moves it forward only, so going back takes
 * the restart and refeed that SeekTo does. Timed play derives its position from an anchor, which a
 * seek, a speed change or a start of play must set anew.
 */
#include "ChunkPlayer.h"

#include <algorithm>

#include "SessionReader.h"

namespace telvix {

namespace {

// Often enough for a smooth display, rarely enough to cost little.
constexpr int kTickMilliseconds = 15;
// At the fastest speed, the reception gets chunks for this long before the window may paint.
constexpr auto kFastestSlice = std::chrono::milliseconds(20);

}  // namespace

ChunkPlayer::ChunkPlayer(Feed feed, Restart restart, QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_restart(std::move(restart)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ChunkPlayer::OnTick);
}

bool ChunkPlayer::Open(const std::string& path) {
    Stop(false);
    session::SessionReader reader;
    std::vector<session::Chunk> chunks;
    std::optional<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> span;
    const bool read = reader.Open(path) && (span = reader.TimeSpan()).has_value() &&
                      reader.ForEachChunk({}, [&chunks](const session::Chunk& chunk) {
                          if (chunk.direction == session::Direction::Received) {
                              chunks.push_back(chunk);
                          }
                          return true;
                      });
    // The chunks were gathered in a local vector, so a failed open leaves the previous session
    // loaded, though no longer playing.
    if (!read) {
        m_error = reader.Error();
        return false;
    }
    m_error.clear();
    m_chunks = std::move(chunks);
    m_first = span->first;
    m_duration = span->second - span->first;
    // Wall time at position zero, counted back from the first received chunk: one at 2 s with wall
    // time 12:00:05 gives 12:00:03. TimeOf needs m_chunks and m_first set before this.
    m_firstWall = m_chunks.empty() ? std::chrono::nanoseconds{} : m_chunks.front().wall - TimeOf(0);
    SeekTo({});
    return true;
}

std::chrono::nanoseconds ChunkPlayer::TimeOf(std::size_t chunk) const {
    return m_chunks[chunk].mono - m_first;
}

void ChunkPlayer::Play() {
    if (AtEnd()) {
        SeekTo({});
    }
    // Time spent paused must not count as played.
    Anchor();
    if (!m_timer.isActive()) {
        m_timer.start();
        emit PlayingChanged(true);
    }
}

void ChunkPlayer::Pause() {
    Stop(false);
}

void ChunkPlayer::Stop(bool finished) {
    if (m_timer.isActive()) {
        m_timer.stop();
        emit PlayingChanged(false);
    }
    if (finished) {
        emit Finished();
    }
}

void ChunkPlayer::SetSpeed(ReplaySpeed speed) {
    m_speed = speed;
    Anchor();
}

void ChunkPlayer::Anchor() {
    m_anchorPosition = m_position;
    m_anchorTime = std::chrono::steady_clock::now();
}

void ChunkPlayer::SeekTo(std::chrono::nanoseconds position) {
    position = std::clamp(position, std::chrono::nanoseconds{}, m_duration);
    if (m_restart) {
        m_restart();
    }
    m_next = 0;
    m_position = {};
    AdvanceTo(position);
    Anchor();
    emit PositionChanged();
}

void ChunkPlayer::AdvanceTo(std::chrono::nanoseconds position) {
    while (m_next < m_chunks.size() && TimeOf(m_next) <= position) {
        m_feed(m_chunks[m_next]);
        ++m_next;
    }
    m_position = position;
}

void ChunkPlayer::OnTick() {
    if (m_speed == ReplaySpeed::Fastest) {
        PlayFastestSlice();
    } else {
        const int factor = m_speed == ReplaySpeed::TenTimes ? 10 : 1;
        // Measured from the anchor, not summed per tick, so late ticks lose nothing: 20 ms after
        // an anchor at 3 s, TenTimes gives 3.2 s.
        const auto elapsed = std::chrono::steady_clock::now() - m_anchorTime;
        AdvanceTo(
            std::min(m_duration,
                     m_anchorPosition +
                         std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed) * factor));
    }
    emit PositionChanged();
    if (AtEnd()) {
        Stop(true);
    }
}

// As many chunks as the slice's time allows, then back to the event loop so that the window
// paints and stays responsive.
void ChunkPlayer::PlayFastestSlice() {
    const auto until = std::chrono::steady_clock::now() + kFastestSlice;
    while (m_next < m_chunks.size() && std::chrono::steady_clock::now() < until) {
        AdvanceTo(TimeOf(m_next));
    }
    // The duration comes from the reader's span and may lie beyond the last received chunk;
    // without this jump AtEnd would then stay false.
    if (m_next == m_chunks.size()) {
        m_position = m_duration;
    }
}

std::chrono::nanoseconds ChunkPlayer::WallTime() const {
    if (m_next == 0) {
        return m_firstWall + m_position;
    }
    // Counts on from the last chunk fed, which keeps to the recorded wall clock even if it was set
    // during the session.
    const std::size_t last = m_next - 1;
    return m_chunks[last].wall + (m_position - TimeOf(last));
}

}  // namespace telvix
