#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "JsonEventWriter.h"
#include "SessionPlayer.h"
#include "SessionReader.h"
#include "SessionTestSupport.h"
#include "SessionWriter.h"
#include "display/ControlIds.h"
#include "protocol/TelemetryFrame.h"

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

// A short drive with what makes a state depend on all before it: a frame split over chunks,
// a remote pulse whose timer ends it 500 ms later, frames with a bad checksum (two of them in
// chunks with one time), a sent command, and a last frame two seconds in.
std::vector<session::Chunk> Drive() {
    const std::string split = EncodeTelemetryFrame("S000000 H0850 J045 ");
    const std::string next = EncodeTelemetryFrame("S000000 H0910 J046 ");
    std::vector<session::Chunk> chunks{
        At(0ms, EncodeTelemetryFrame("S000000 H0800 J044 ")),
        At(100ms, split.substr(0, 9)),
        At(150ms, split.substr(9) + next.substr(0, 4)),
        At(200ms, "P1\r", session::Direction::Sent),
        At(300ms, next.substr(4) + EncodeTelemetryFrame("S000001 ")),
        At(400ms, "S000000 H0851 Z0000"),
        At(400ms, "S000000 H0852 Z0000"),
    };
    for (int i = 0; i < 10; ++i) {
        chunks.push_back(At(milliseconds(1000 + 100 * i),
                            EncodeTelemetryFrame("S000000 H" + std::to_string(1000 + i) + " ")));
    }
    chunks.push_back(At(2500ms, EncodeTelemetryFrame("S000004 H0700 J050 ")));
    return chunks;
}

// Everything a viewer shows at the player's position.
struct ShownState {
    std::map<int, MemoryDisplay::Control> controls;
    std::map<int, int> timers;
    std::string rxLog;
    int crcErrors = 0;
    TelemetrySnapshot snapshot;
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

class SessionPlayerTest : public ::testing::TestWithParam<milliseconds> {
  protected:
    void SetUp() override {
        session::SessionWriter writer;
        ASSERT_TRUE(writer.Create(m_path, {}));
        for (session::Chunk chunk : Drive()) {
            writer.AddChunk(std::move(chunk));
        }
        ASSERT_TRUE(writer.Close());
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

    session::test::TempFolder m_folder;
    std::string m_path = m_folder.File("drive.telvix");
};

TEST_F(SessionPlayerTest, OpensOnTheTimeLineOfItsChunks) {
    OpenPlayer open(m_path);
    EXPECT_EQ(open.player.Duration(), 2500ms);
    EXPECT_EQ(open.player.StartWallTime(), kWallStart);
    EXPECT_EQ(open.player.EndWallTime(), kWallStart + 2500ms);
    EXPECT_EQ(open.player.Position(), 0ms);
    EXPECT_EQ(open.player.WallTime(), kWallStart);
    ASSERT_TRUE(open.player.PlayUntil(1234ms));
    EXPECT_EQ(open.player.WallTime(), kWallStart + 1234ms);
}

// The drive holds what the positions below are chosen for.
TEST_F(SessionPlayerTest, TheDriveCountsBadChecksumsAndRunsAPulse) {
    OpenPlayer open(m_path);
    ASSERT_TRUE(open.player.PlayUntil(450ms));
    EXPECT_EQ(open.player.Monitor().CrcErrors(), 2);
    EXPECT_TRUE(open.player.Display().TimerRunning(ids::kTimerRemoteLock));
    ASSERT_TRUE(open.player.PlayUntil(900ms));
    EXPECT_FALSE(open.player.Display().TimerRunning(ids::kTimerRemoteLock));
    EXPECT_NE(open.player.RecentRxLog().find("H0910"), std::string_view::npos);
}

// Seeking gives the very state that playing from the start gives, whichever way it goes.
TEST_P(SessionPlayerTest, SeekingShowsTheStateThatPlayingThereShows) {
    const milliseconds target = GetParam();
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
    const milliseconds target = GetParam();
    std::ostringstream whole;
    JsonEventWriter wholeWriter(whole, EventTimeStamp::Utc);
    OpenPlayer reference(m_path);
    reference.player.SetListener(wholeWriter);
    ASSERT_TRUE(reference.player.PlayUntil(target));
    const std::size_t before = whole.str().size();
    ASSERT_TRUE(reference.player.PlayUntil(reference.player.Duration()));
    ASSERT_GT(whole.str().size(), 0u);

    std::ostringstream seen;
    JsonEventWriter seenWriter(seen, EventTimeStamp::Utc);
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
// checksums, while and after the pulse runs, between frames, the end and beyond it.
INSTANTIATE_TEST_SUITE_P(Positions, SessionPlayerTest,
                         ::testing::Values(0ms, 120ms, 150ms, 299ms, 400ms, 450ms, 700ms, 900ms,
                                           1550ms, 2500ms, 3000ms));

}  // namespace
}  // namespace telvix::replay
