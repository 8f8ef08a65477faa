#include "SessionPlayer.h"

#include <algorithm>

namespace telvix::replay {

SessionPlayer::SessionPlayer(session::SessionReader& reader, std::size_t rxLogLines)
    : m_reader(reader), m_rxLogLines(rxLogLines) {
    Restart();
}

SessionPlayer::~SessionPlayer() = default;

bool SessionPlayer::Open() {
    Restart();
    return ReadEnds();
}

// The wall-clock times come from the chunks at both ends of the time index.
bool SessionPlayer::ReadEnds() {
    const auto span = m_reader.TimeSpan();
    if (!span) {
        return false;
    }
    m_firstMono = span->first;
    m_lastMono = span->second;
    const auto wallOfFirstAt = [this](std::chrono::nanoseconds mono,
                                      std::chrono::nanoseconds& wall) {
        return m_reader.ForEachChunk(mono, [&wall](const session::Chunk& chunk) {
            wall = chunk.wall;
            return false;
        });
    };
    bool read = wallOfFirstAt(m_firstMono, m_firstWall);
    // The last chunk: the latest of those that share the last time.
    read = read && m_reader.ForEachChunk(m_lastMono, [this](const session::Chunk& chunk) {
        m_lastWall = chunk.wall;
        return true;
    });
    return read;
}

std::chrono::nanoseconds SessionPlayer::WallTime() const {
    if (!m_playedAny) {
        return m_firstWall + m_position;
    }
    return m_lastPlayedWall + (m_firstMono + m_position - m_lastPlayedMono);
}

void SessionPlayer::SetListener(TelemetryListener& listener) {
    m_listener = &listener;
    m_playback->SetListener(listener);
}

void SessionPlayer::ClearListener() {
    m_listener = nullptr;
    m_playback->ClearListener();
}

bool SessionPlayer::PlayUntil(std::chrono::nanoseconds position) {
    position = std::clamp(position, std::chrono::nanoseconds::zero(), Duration());
    if (position < m_position) {
        return true;  // playing never goes back; SeekTo does
    }
    const bool read = PlayChunksUntil(m_firstMono + position);
    m_position = position;
    m_playback->AdvanceTo(m_firstMono + position);
    return read;
}

bool SessionPlayer::SeekTo(std::chrono::nanoseconds position) {
    position = std::clamp(position, std::chrono::nanoseconds::zero(), Duration());
    if (position < m_position) {
        Restart();
    }
    m_playback->ClearListener();
    const bool read = PlayUntil(position);
    if (m_listener) {
        m_playback->SetListener(*m_listener);
    }
    return read;
}

// Goes on after the last chunk played: chunks sharing its time that were played are skipped.
bool SessionPlayer::PlayChunksUntil(std::chrono::nanoseconds mono) {
    const std::chrono::nanoseconds from = m_playedAny ? m_lastPlayedMono : m_firstMono;
    std::int64_t toSkip = m_playedAny ? m_playedAtLastMono : 0;
    return m_reader.ForEachChunk(from, [&](const session::Chunk& chunk) {
        if (chunk.mono > mono) {
            return false;
        }
        if (chunk.mono == from && toSkip > 0) {
            --toSkip;
            return true;
        }
        m_playback->Play(chunk);
        m_playedAtLastMono =
            m_playedAny && chunk.mono == m_lastPlayedMono ? m_playedAtLastMono + 1 : 1;
        m_playedAny = true;
        m_lastPlayedMono = chunk.mono;
        m_lastPlayedWall = chunk.wall;
        return true;
    });
}

void SessionPlayer::Restart() {
    m_playback = std::make_unique<SessionPlayback>();
    m_playback->KeepRxLog(m_rxLogLines);
    if (m_listener) {
        m_playback->SetListener(*m_listener);
    }
    m_position = std::chrono::nanoseconds::zero();
    m_playedAny = false;
    m_lastPlayedMono = {};
    m_lastPlayedWall = {};
    m_playedAtLastMono = 0;
}

}  // namespace telvix::replay
