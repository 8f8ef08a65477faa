#include "app/recordings/ChunkPlayer.h"

#include <algorithm>

#include "app/recordings/ChunkReception.h"
#include "core/display/ControlIds.h"
#include "replay/ChunkCursor.h"
#include "replay/SessionPlayer.h"
#include "session/SessionReader.h"

namespace telvix::app {

namespace {

// Often enough for a smooth display, rarely enough to cost little.
constexpr int kTickMilliseconds = 15;
// At the fastest speed, the reception gets chunks for this long before the window may paint.
constexpr auto kFastestSlice = std::chrono::milliseconds(20);
// How much of the session before a seek's target the reception decodes before it takes on the
// state there: enough for its receiver to find the frames and for every pulse timer running at
// the target to have been started as it was (a pulse lasts one period).
constexpr std::chrono::nanoseconds kWarmUp =
    2 * std::chrono::milliseconds(core::ids::kPulsePeriodMs);

}  // namespace

struct ChunkPlayer::File {
    File() : player(reader), cursor(reader) {}

    session::SessionReader reader;
    replay::SessionPlayer player;
    replay::ChunkCursor cursor;
    std::chrono::nanoseconds firstMono{};
};

ChunkPlayer::ChunkPlayer(ChunkReception& reception, QObject* parent)
    : QObject(parent), m_reception(reception) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ChunkPlayer::OnTick);
}

ChunkPlayer::~ChunkPlayer() = default;

bool ChunkPlayer::Open(const std::string& path) {
    auto file = std::make_unique<File>();
    std::optional<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> span;
    if (!file->reader.Open(path) || !(span = file->reader.TimeSpan()) || !file->player.Open()) {
        m_error = file->reader.Error();
        return false;
    }
    Stop(false);
    m_error.clear();
    file->firstMono = span->first;
    m_wallAnchorMono = span->first;
    m_wallAnchor = file->player.StartWallTime();
    m_file = std::move(file);
    m_position = {};
    Anchor();
    return true;
}

void ChunkPlayer::Close() {
    Stop(false);
    m_file.reset();
    m_position = {};
}

std::chrono::nanoseconds ChunkPlayer::Duration() const {
    return m_file ? m_file->player.Duration() : std::chrono::nanoseconds{};
}

void ChunkPlayer::Play() {
    if (!m_file) {
        return;
    }
    if (AtEnd()) {
        Rewind();
    }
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

void ChunkPlayer::Rewind() {
    if (!m_file) {
        return;
    }
    m_reception.Restart();
    m_file->cursor.Rewind();
    m_position = {};
    m_wallAnchorMono = m_file->firstMono;
    m_wallAnchor = m_file->player.StartWallTime();
    Anchor();
    emit PositionChanged();
}

void ChunkPlayer::SeekTo(std::chrono::nanoseconds position) {
    if (!m_file) {
        return;
    }
    position = std::clamp(position, std::chrono::nanoseconds{}, Duration());
    replay::SessionPlayer& player = m_file->player;
    if (!player.SeekTo(position)) {
        Stop(false);
        return;
    }
    m_reception.Restart();
    WarmUpTo(position);
    m_reception.TakeOn(player.Monitor().Snapshot(), player.RecentRxLog());
    m_position = position;
    m_wallAnchorMono = m_file->firstMono + position;
    m_wallAnchor = player.WallTime();
    Anchor();
    emit PositionChanged();
}

// The reception decodes the stretch before the position quietly, so that it goes on from there
// as the library's player, which decoded it too, would.
void ChunkPlayer::WarmUpTo(std::chrono::nanoseconds position) {
    replay::ChunkCursor& cursor = m_file->cursor;
    cursor.Rewind();
    const std::chrono::nanoseconds target = m_file->firstMono + position;
    if (target - kWarmUp > m_file->firstMono) {
        cursor.SkipTo(target - kWarmUp);
    }
    cursor.ReadUntil(target, [this](const session::Chunk& chunk) {
        if (chunk.direction == session::Direction::Received) {
            m_reception.WarmUp(chunk);
        }
        return true;
    });
}

void ChunkPlayer::Take(const session::Chunk& chunk) {
    if (chunk.direction == session::Direction::Received) {
        m_reception.Feed(chunk);
    }
    m_wallAnchorMono = chunk.mono;
    m_wallAnchor = chunk.wall;
}

void ChunkPlayer::AdvanceTo(std::chrono::nanoseconds position) {
    const bool read =
        m_file->cursor.ReadUntil(m_file->firstMono + position, [this](const session::Chunk& chunk) {
            Take(chunk);
            return true;
        });
    m_position = read ? position : Duration();
}

void ChunkPlayer::OnTick() {
    if (m_speed == ReplaySpeed::Fastest) {
        PlayFastestSlice();
    } else {
        const int factor = m_speed == ReplaySpeed::TenTimes ? 10 : 1;
        const auto elapsed = std::chrono::steady_clock::now() - m_anchorTime;
        AdvanceTo(
            std::min(Duration(),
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
    bool sliceOver = false;
    const bool read =
        m_file->cursor.ReadUntil(m_file->firstMono + Duration(), [&](const session::Chunk& chunk) {
            if (std::chrono::steady_clock::now() >= until) {
                sliceOver = true;
                return false;
            }
            Take(chunk);
            m_position = chunk.mono - m_file->firstMono;
            return true;
        });
    if (!read || !sliceOver) {
        m_position = Duration();
    }
}

std::chrono::nanoseconds ChunkPlayer::WallTime() const {
    return m_wallAnchor + (m_file ? m_file->firstMono : std::chrono::nanoseconds{}) + m_position -
           m_wallAnchorMono;
}

}  // namespace telvix::app
