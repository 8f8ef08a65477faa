#include "replay/SessionPlayer.h"

#include <algorithm>

#include "core/display/ControlIds.h"

#include "replay/EventState.h"

namespace telvix::replay {

namespace {

// How long before its resume point a seek starts decoding: the receiver finds the frames in the
// first of them, and every pulse timer running at the resume point was started in it.
constexpr std::chrono::nanoseconds kWarmUp = std::chrono::seconds(2);
static_assert(kWarmUp > 3 * std::chrono::milliseconds(core::ids::kPulsePeriodMs));

// The values are read from the texts; an event line leaves them out.
core::TelemetrySnapshot WithoutValues(core::TelemetrySnapshot state) {
    for (core::FieldSnapshot& field : state.fields) {
        field.value.reset();
    }
    return state;
}

}  // namespace

SessionPlayer::SessionPlayer(session::SessionReader& reader, std::size_t rxLogLines)
    : m_reader(reader), m_rxLogLines(rxLogLines), m_cursor(reader) {
    Restart();
}

SessionPlayer::~SessionPlayer() = default;

bool SessionPlayer::Open() {
    Restart();
    if (!ReadEnds()) {
        return false;
    }
    m_seekFromEvents = false;
    const bool read = CheckEventsMatch();
    Restart();
    if (m_listener) {
        m_playback->SetListener(*m_listener);
    }
    return read;
}

// Decodes up to the first frame event and compares: a recording that began while the display
// already showed a state, or whose oldest chunks were dropped, has events that a decoding from
// its start does not give.
bool SessionPlayer::CheckEventsMatch() {
    const std::optional<session::StoredEvent> event = m_reader.FirstStateEvent();
    if (!event) {
        return m_reader.Failure() == session::OpenFailure::None;
    }
    const std::optional<core::TelemetrySnapshot> recorded = StateOfEventLine(event->json);
    if (!PlayChunksUntil(event->mono)) {
        return false;
    }
    m_seekFromEvents = recorded && *recorded == WithoutValues(m_playback->Monitor().Snapshot());
    return true;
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
    if (!m_cursor.Started()) {
        return m_firstWall + m_position;
    }
    return m_cursor.LastWall() + (m_firstMono + m_position - m_cursor.LastMono());
}

void SessionPlayer::SetListener(core::TelemetryListener& listener) {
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
    m_playback->ClearListener();
    const bool read = Reach(position);
    if (m_listener) {
        m_playback->SetListener(*m_listener);
    }
    return read;
}

// The shortest way there: playing on when the target is ahead and no resume point lies between,
// else from a resume point, else from the start.
bool SessionPlayer::Reach(std::chrono::nanoseconds position) {
    const std::optional<ResumePoint> resume =
        m_seekFromEvents ? FindResumePoint(m_firstMono + position) : std::nullopt;
    if (m_reader.Failure() != session::OpenFailure::None) {
        return false;
    }
    const bool ahead = position >= m_position;
    const std::chrono::nanoseconds played = m_cursor.Started() ? m_cursor.LastMono() : m_firstMono;
    if (ahead && (!resume || resume->warmUpFrom <= played)) {
        return PlayUntil(position);
    }
    Restart();
    if (resume && !Resume(*resume)) {
        return false;
    }
    return PlayUntil(position);
}

// The last frame event at or before the target that ends its time, with a warm-up that also holds
// the receive log's lines; nothing when the start is as near or the events do not tell.
std::optional<SessionPlayer::ResumePoint> SessionPlayer::FindResumePoint(
    std::chrono::nanoseconds target) {
    const std::optional<session::StoredEvent> event = m_reader.LastStateEventUntil(target);
    if (!event) {
        return std::nullopt;
    }
    std::optional<core::TelemetrySnapshot> state = StateOfEventLine(event->json);
    const std::optional<std::chrono::nanoseconds> logged =
        m_reader.LoggedEventTimeBefore(target, static_cast<std::int64_t>(m_rxLogLines));
    if (!state || !logged) {
        return std::nullopt;
    }
    const std::chrono::nanoseconds warmUpFrom = std::min(event->mono - kWarmUp, *logged);
    if (warmUpFrom <= m_firstMono) {
        return std::nullopt;
    }
    return ResumePoint{warmUpFrom, event->mono, *state};
}

bool SessionPlayer::Resume(const ResumePoint& point) {
    // Playing goes on from the warm-up's start as if all before it had been played.
    m_cursor.SkipTo(point.warmUpFrom);
    if (!PlayChunksUntil(point.at)) {
        return false;
    }
    m_playback->AdvanceTo(point.at);
    m_playback->RestoreState(point.state);
    m_position = point.at - m_firstMono;
    return true;
}

bool SessionPlayer::PlayChunksUntil(std::chrono::nanoseconds mono) {
    return m_cursor.ReadUntil(mono, [this](const session::Chunk& chunk) {
        m_playback->Play(chunk);
        return true;
    });
}

void SessionPlayer::Restart() {
    m_playback = std::make_unique<SessionPlayback>();
    m_playback->KeepRxLog(m_rxLogLines);
    m_position = std::chrono::nanoseconds::zero();
    m_cursor.Rewind();
}

}  // namespace telvix::replay
