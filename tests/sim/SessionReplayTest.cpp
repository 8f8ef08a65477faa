// telvix-sim --replay of a session: its received chunks go onto the line at their recorded
// times (scaled by --speed), the sent ones stay out; a session the user may only read replays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/SessionWriter.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/ReadOnlyFolder.h"
#include "tests/sim/LineReader.h"
#include "tests/sim/PtyPort.h"

namespace telvix::sim {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kPatience = 20s;  // only guards against a hang

struct RecordedChunk {
    std::chrono::milliseconds at;
    session::Direction direction;
    std::string bytes;
};

const std::vector<RecordedChunk> kRecording = {
    {0ms, session::Direction::Received, "SJ045 Z0000"},
    {100ms, session::Direction::Received, "SZ6A96"},
    {150ms, session::Direction::Sent, "\xB6\x41\x00\x00\x00\x77"},
    {250ms, session::Direction::Received, "\x01\x02 noise"},
    {400ms, session::Direction::Received, "SJ046 Z0000SZ1B2C"},
};

std::string ReceivedBytes() {
    std::string bytes;
    for (const RecordedChunk& chunk : kRecording) {
        if (chunk.direction == session::Direction::Received) {
            bytes += chunk.bytes;
        }
    }
    return bytes;
}

class SessionReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-sim-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        m_session = (m_directory / "drive.telvix").string();
        session::SessionWriter writer;
        ASSERT_TRUE(writer.Create(m_session, {}));
        for (const RecordedChunk& chunk : kRecording) {
            writer.AddChunk({chunk.at, 1'797'000'000'000ms + chunk.at, chunk.direction,
                             std::vector<std::uint8_t>(chunk.bytes.begin(), chunk.bytes.end())});
        }
        ASSERT_TRUE(writer.Close());
    }
    void TearDown() override { fs::remove_all(m_directory); }

    // Replays the session and reads the line to its end: what came, and how long after the
    // simulator was started the last byte arrived.
    enum class Who { Owner, AnotherUser };
    std::pair<std::string, std::chrono::nanoseconds> Replay(std::vector<std::string> options,
                                                            Who who = Who::Owner) {
        options.insert(options.begin(), {TELVIX_SIM_PATH, "--replay", m_session});
        if (who == Who::AnotherUser) {
            options = test::AsAnotherUser(std::move(options));
        }
        const auto started = std::chrono::steady_clock::now();
        test::ChildProcess sim(options);
        test::PtyPort port(sim.ReadLine(kPatience).value_or(""));
        EXPECT_TRUE(port.IsOpen());
        test::LineReader reader;
        auto lastArrival = started;
        const std::size_t expected = ReceivedBytes().size();
        port.ReadUntil(reader, [&] {
            if (port.Received().size() >= expected) {
                lastArrival = std::chrono::steady_clock::now();
                return true;
            }
            return port.Ended();
        });
        EXPECT_EQ(sim.WaitForExit(kPatience), 0) << sim.Errors();
        return {port.Received(), lastArrival - started};
    }

    fs::path m_directory;
    std::string m_session;
};

// The last chunk was recorded 400 ms after the first: played at its time, it cannot arrive
// sooner after the start, whatever this machine's speed.
TEST_F(SessionReplayTest, SendsTheReceivedChunksAtTheirRecordedTimes) {
    const auto [bytes, lastArrival] = Replay({});
    EXPECT_EQ(bytes, ReceivedBytes());
    EXPECT_GE(lastArrival, 400ms);
}

TEST_F(SessionReplayTest, SpeedScalesTheTimesAndMaxPlaysAtOnce) {
    const auto [tenfold, tenfoldArrival] = Replay({"--speed", "10"});
    EXPECT_EQ(tenfold, ReceivedBytes());
    EXPECT_GE(tenfoldArrival, 40ms);
    const auto [fastest, fastestArrival] = Replay({"--speed", "max"});
    EXPECT_EQ(fastest, ReceivedBytes());
}

// Replaying reads the session and nothing else: a user who may not write it or its folder
// replays it all the same, and no file is left beside it.
TEST_F(SessionReplayTest, ASessionAnotherUserMayOnlyReadReplaysAndNothingIsLeftBeside) {
    const test::ReadOnlyFolder readOnly(m_directory.string());
    if (!readOnly.StopsAnotherUser()) {
        GTEST_SKIP() << "neither root nor stopped by the folder's permissions";
    }
    const auto [bytes, lastArrival] = Replay({"--speed", "max"}, Who::AnotherUser);
    EXPECT_EQ(bytes, ReceivedBytes());
    EXPECT_EQ(test::FileNames(m_directory.string()), std::vector<std::string>{"drive.telvix"});
}

TEST_F(SessionReplayTest, ADamagedSessionIsReportedAndNothingIsPlayed) {
    const std::string bytes = "SQLite format 3";
    const fs::path damaged = m_directory / "damaged.telvix";
    {
        std::ofstream file(damaged, std::ios::binary);
        file.write(bytes.c_str(), static_cast<std::streamsize>(bytes.size() + 1));
        file << std::string(200, 'x');
    }
    const test::Finished run = test::RunToEnd({TELVIX_SIM_PATH, "--replay", damaged.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("cannot read '" + damaged.string() + "'"), std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace telvix::sim
