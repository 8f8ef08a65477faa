#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "encode/JsonEventWriter.h"
#include "replay/SessionPlayback.h"
#include "replay/SessionPlayer.h"
#include "session/SessionEventLog.h"
#include "session/SessionReader.h"
#include "session/SessionWriter.h"
#include "session/SqliteDatabase.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::replay {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr nanoseconds kWallStart = 1'797'000'000'000ms;

session::Chunk At(milliseconds mono, const std::string& bytes,
                  session::Direction direction = session::Direction::Received) {
    return {mono, kWallStart + mono, direction,
            std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// A drive with what makes a state depend on all before it: a frame split over chunks, remote
// pulses whose timers end them 500 ms later, frames with a bad checksum (two of them in chunks
// with one time), a sent command, a fuel level in litres and the harvest group that appear once,
// and frames that carry only some fields, for six and a half seconds.
std::vector<session::Chunk> Drive() {
    const std::string split = core::EncodeTelemetryFrame("S000000 H0850 J045 ");
    const std::string next = core::EncodeTelemetryFrame("S000000 H0910 J046 R012.5 ");
    std::vector<session::Chunk> chunks{
        At(0ms, core::EncodeTelemetryFrame("S000000 H0800 J044 ")),
        At(100ms, split.substr(0, 9)),
        At(150ms, split.substr(9) + next.substr(0, 4)),
        At(200ms, "P1\r", session::Direction::Sent),
        At(300ms, next.substr(4) + core::EncodeTelemetryFrame("S000001 ")),
        At(400ms, "S000000 H0851 Z0000"),
        At(400ms, "S000000 H0852 Z0000"),
    };
    for (int i = 0; i < 50; ++i) {
        const int mono = 1000 + 100 * i;
        std::string text =
            "S00000" + std::to_string(i == 30 ? 2 : 0) + " H" + std::to_string(1000 + i) + " ";
        if (i == 10) {
            text += "WB0001234.5 ";
        }
        chunks.push_back(At(milliseconds(mono), core::EncodeTelemetryFrame(text)));
        if (i == 32) {
            chunks.push_back(At(milliseconds(mono + 10), "S000000 J051 Z0000"));
        }
    }
    chunks.push_back(At(6500ms, core::EncodeTelemetryFrame("S000004 H0700 J050 ")));
    return chunks;
}

// Everything a viewer shows at the player's position.
struct ShownState {
    std::map<int, core::MemoryDisplay::Control> controls;
    std::map<int, int> timers;
    std::string rxLog;
    int crcErrors = 0;
    core::TelemetrySnapshot snapshot;
    nanoseconds wallTime{};

    friend bool operator==(const ShownState&, const ShownState&) = default;
};

void PrintTo(const ShownState& state, std::ostream* os) {
    *os << state.controls.size() << " controls, " << state.timers.size() << " timers, "
        << state.crcErrors << " CRC errors, wall " << state.wallTime.count() << " ns, log \""
        << state.rxLog << '"';
}

ShownState Shown(const SessionPlayer& player) {
    return {player.Display().Controls(),       player.Display().RunningTimers(),
            std::string(player.RecentRxLog()), player.Monitor().CrcErrors(),
            player.Monitor().Snapshot(),       player.WallTime()};
}

// How a session's events table is filled: not at all (as other tools may write sessions), as a
// recording fills it, or as format version 1 filled it, with the whole state in every frame.
enum class Events { None, Recorded, RecordedInVersion1 };

// Turns a session written now into one of format version 1: each frame event's line is the
// one `decode` prints, with its state.
void MakeVersion1(const std::string& path, const std::vector<session::Chunk>& chunks) {
    std::ostringstream decoded;
    encode::JsonEventWriter lines(decoded, encode::EventTimeStamp::Utc);
    SessionPlayback playback;
    playback.SetListener(lines);
    for (const session::Chunk& chunk : chunks) {
        playback.Play(chunk);
    }
    session::SqliteDatabase db;
    ASSERT_TRUE(db.Open(path, session::SqliteDatabase::Mode::Create));
    session::SqliteStatement frames(db, "SELECT id FROM events WHERE kind = 'frame' ORDER BY id");
    std::vector<std::int64_t> ids;
    while (frames.Step()) {
        ids.push_back(frames.Integer(0));
    }
    std::istringstream in(decoded.str());
    session::SqliteStatement update(db, "UPDATE events SET json = ? WHERE id = ?");
    std::size_t next = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(R"("event":"frame")") != std::string::npos && next < ids.size()) {
            update.Reset();
            update.Bind(1, std::string_view(line));
            update.Bind(2, ids[next++]);
            update.Step();
            ASSERT_FALSE(update.Failed());
        }
    }
    ASSERT_EQ(next, ids.size());
    ASSERT_TRUE(
        db.Execute("PRAGMA user_version = 1; UPDATE metadata SET value = '1'"
                   " WHERE key = 'format_version';"));
}

// Writes a session of `chunks` with its events table filled as `events` says; `shownBefore` is
// what the recording's display decoded before the session began.
void WriteSession(const std::string& path, const std::vector<session::Chunk>& chunks, Events events,
                  const std::string& shownBefore = "") {
    session::SessionWriter writer;
    // One path is written again for each case.
    ASSERT_TRUE(writer.Create(path, {}, session::ExistingFile::Replace));
    session::ChunkClock clock;
    session::SessionEventLog eventLog(writer, clock);
    SessionPlayback recording;
    if (events != Events::None) {
        recording.Play(At(0ms, shownBefore));
        recording.SetListener(eventLog);
    }
    for (const session::Chunk& chunk : chunks) {
        clock.Set(chunk);
        recording.Play(chunk);
        writer.AddChunk(chunk);
    }
    ASSERT_TRUE(writer.Close());
    if (events == Events::RecordedInVersion1) {
        MakeVersion1(path, chunks);
    }
}

// A player over its own reader, opened.
struct OpenPlayer {
    explicit OpenPlayer(const std::string& path) {
        EXPECT_TRUE(reader.Open(path)) << reader.Error();
        EXPECT_TRUE(player.Open()) << reader.Error();
    }
    session::SessionReader reader;
    SessionPlayer player{reader, 6};
};

// Sessions written with and without their events table, seeking to each position.
class SessionPlayerTest : public ::testing::TestWithParam<std::tuple<Events, milliseconds>> {
  protected:
    void SetUp() override { WriteSession(m_path, Drive(), std::get<0>(GetParam())); }

    session::test::TempFolder m_folder;
    std::string m_path = m_folder.File("drive.telvix");
};

class SessionPlayerFileTest : public ::testing::Test {
  protected:
    session::test::TempFolder m_folder;
    std::string m_path = m_folder.File("drive.telvix");
};

TEST_F(SessionPlayerFileTest, OpensOnTheTimeLineOfItsChunks) {
    WriteSession(m_path, Drive(), Events::Recorded);
    OpenPlayer open(m_path);
    EXPECT_EQ(open.player.Duration(), 6500ms);
    EXPECT_EQ(open.player.StartWallTime(), kWallStart);
    EXPECT_EQ(open.player.EndWallTime(), kWallStart + 6500ms);
    EXPECT_EQ(open.player.Position(), 0ms);
    EXPECT_EQ(open.player.WallTime(), kWallStart);
    ASSERT_TRUE(open.player.PlayUntil(1234ms));
    EXPECT_EQ(open.player.WallTime(), kWallStart + 1234ms);
}

// The drive holds what the positions below are chosen for.
TEST_F(SessionPlayerFileTest, TheDriveCountsBadChecksumsAndRunsAPulse) {
    WriteSession(m_path, Drive(), Events::Recorded);
    OpenPlayer open(m_path);
    ASSERT_TRUE(open.player.PlayUntil(450ms));
    EXPECT_EQ(open.player.Monitor().CrcErrors(), 2);
    EXPECT_TRUE(open.player.Display().TimerRunning(core::ids::kTimerRemoteLock));
    ASSERT_TRUE(open.player.PlayUntil(900ms));
    EXPECT_FALSE(open.player.Display().TimerRunning(core::ids::kTimerRemoteLock));
    EXPECT_NE(open.player.RecentRxLog().find("H0910"), std::string_view::npos);
}

// Seeking gives the very state that playing from the start gives, whichever way it goes.
TEST_P(SessionPlayerTest, SeekingShowsTheStateThatPlayingThereShows) {
    const milliseconds target = std::get<1>(GetParam());
    OpenPlayer played(m_path);
    ASSERT_TRUE(played.player.PlayUntil(target));

    OpenPlayer back(m_path);
    ASSERT_TRUE(back.player.SeekTo(back.player.Duration()));
    ASSERT_TRUE(back.player.SeekTo(target));
    OpenPlayer forward(m_path);
    ASSERT_TRUE(forward.player.SeekTo(target / 2));
    ASSERT_TRUE(forward.player.SeekTo(target));

    const ShownState expected = Shown(played.player);
    EXPECT_EQ(Shown(back.player), expected);
    EXPECT_EQ(Shown(forward.player), expected);
    EXPECT_EQ(back.player.Position(), played.player.Position());
}

// A seek tells nothing; playing on from there tells the events after the target, and only them.
TEST_P(SessionPlayerTest, PlayingOnAfterASeekTellsTheEventsAfterIt) {
    const milliseconds target = std::get<1>(GetParam());
    std::ostringstream whole;
    encode::JsonEventWriter wholeWriter(whole, encode::EventTimeStamp::Utc);
    OpenPlayer reference(m_path);
    reference.player.SetListener(wholeWriter);
    ASSERT_TRUE(reference.player.PlayUntil(target));
    const std::size_t before = whole.str().size();
    ASSERT_TRUE(reference.player.PlayUntil(reference.player.Duration()));
    ASSERT_GT(whole.str().size(), 0u);

    std::ostringstream seen;
    encode::JsonEventWriter seenWriter(seen, encode::EventTimeStamp::Utc);
    OpenPlayer seeker(m_path);
    seeker.player.SetListener(seenWriter);
    ASSERT_TRUE(seeker.player.SeekTo(seeker.player.Duration()));
    ASSERT_TRUE(seeker.player.SeekTo(target));
    EXPECT_EQ(seen.str(), "");
    ASSERT_TRUE(seeker.player.PlayUntil(seeker.player.Duration()));
    EXPECT_EQ(seen.str(), whole.str().substr(before));
    EXPECT_TRUE(seeker.player.AtEnd());
}

// The start, inside the split frame, between its halves and the sent command, after the bad
// checksums, while and after the first pulse runs, in the harvest group's first second (decoded
// from the start), then from the events: while the second pulse runs, after the later bad
// checksum, after the pulse, the end and beyond it.
INSTANTIATE_TEST_SUITE_P(Positions, SessionPlayerTest,
                         ::testing::Combine(::testing::Values(Events::None, Events::Recorded,
                                                              Events::RecordedInVersion1),
                                            ::testing::Values(0ms, 120ms, 150ms, 299ms, 400ms,
                                                              450ms, 700ms, 900ms, 2050ms, 4100ms,
                                                              4250ms, 4700ms, 6500ms, 7000ms)));

// Far enough in, a seek starts from the events; a session without them is decoded from its
// start, and so is one whose events began with a state already shown.
TEST_F(SessionPlayerFileTest, SeeksFromTheEventsOnlyWhereTheyTellTheDecodedState) {
    struct Case {
        Events events;
        std::string shownBefore;
        bool seeksFromEvents;
    };
    const std::vector<Case> cases{
        {Events::Recorded, "", true},
        {Events::RecordedInVersion1, "", true},
        {Events::None, "", false},
        {Events::Recorded, core::EncodeTelemetryFrame("S000000 I+021 "), false},
    };
    for (const Case& c : cases) {
        WriteSession(m_path, Drive(), c.events, c.shownBefore);
        OpenPlayer open(m_path);
        EXPECT_EQ(open.player.SeeksFromEvents(), c.seeksFromEvents) << c.shownBefore;
        OpenPlayer played(m_path);
        ASSERT_TRUE(open.player.SeekTo(5s));
        ASSERT_TRUE(played.player.PlayUntil(5s));
        EXPECT_EQ(Shown(open.player), Shown(played.player)) << c.shownBefore;
    }
}

}  // namespace
}  // namespace telvix::replay
