// Which frame events of a session keep the whole state (the key frames a replay starts from):
// only a frame that is the last event of its time, whose state is then the state after every
// chunk of that time; at least one a second, and one every 4096 frames under a flood; the
// same wherever the commits fall.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "session/SessionWriter.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/session/SessionTestSupport.h"

namespace telvix::session {
namespace {

using std::chrono::milliseconds;
using test::EventRows;
using test::StoredRow;
using test::TempFolder;

struct KeyFrameCase {
    const char* name;
    int chunks;
    int framesAChunk;
    milliseconds chunkSpacing;
    // A CRC error follows the last frame of every chunk whose number divides by this (0: none).
    int crcErrorEvery;
    int commitEvery;
    // The numbers of the frames expected to be key frames, counted from 0.
    std::vector<int> keyFrames;
};

class SessionKeyFrames : public ::testing::TestWithParam<KeyFrameCase> {};

// Each frame's state carries its number as the CRC-error count, so a key frame's stored state
// tells whose it is.
TEST_P(SessionKeyFrames, AreTheFramesThatEndTheirTimeWhenOneIsDue) {
    const KeyFrameCase& param = GetParam();
    TempFolder folder;
    const std::string path = folder.File("keys.telvix");
    SessionWriter writer;
    ASSERT_TRUE(Succeeded(writer.Create(path, {})));
    core::TelemetrySnapshot state;
    int frame = 0;
    for (int chunk = 0; chunk < param.chunks; ++chunk) {
        const milliseconds mono = param.chunkSpacing * chunk;
        const std::chrono::nanoseconds wall = milliseconds(1'797'000'000'000LL) + mono;
        for (int i = 0; i < param.framesAChunk; ++i, ++frame) {
            state.crcErrors = frame;
            const std::string text = "S" + std::to_string(frame);
            writer.AddFrame(mono, core::FrameEvent{wall, text, state});
        }
        if (param.crcErrorEvery != 0 && chunk % param.crcErrorEvery == 0) {
            writer.AddEvent(mono, wall, "crc_error", R"({"event":"crc_error"})");
        }
        if (chunk % param.commitEvery == param.commitEvery - 1) {
            ASSERT_TRUE(Succeeded(writer.Commit()));
        }
    }
    ASSERT_TRUE(Succeeded(writer.Close()));

    std::vector<int> keyFrames;
    int number = 0;
    for (const StoredRow& row : EventRows(path)) {
        if (row.kind != "frame") {
            continue;
        }
        const nlohmann::json line = nlohmann::json::parse(row.json);
        EXPECT_EQ(line.at("text"), "S" + std::to_string(number)) << row.json;
        if (line.contains("state")) {
            keyFrames.push_back(number);
            EXPECT_EQ(line.at("state").at("crc_errors"), number) << "the state of another frame";
        }
        ++number;
    }
    EXPECT_EQ(number, frame);
    EXPECT_EQ(keyFrames, param.keyFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SessionKeyFrames,
    ::testing::Values(
        // A frame a chunk at ten a second: the first frame, then one a second.
        KeyFrameCase{"LinePace", 35, 1, milliseconds(100), 0, 2, {0, 10, 20, 30}},
        KeyFrameCase{
            "LinePaceCommittedEveryFrame", 35, 1, milliseconds(100), 0, 1, {0, 10, 20, 30}},
        // A CRC error after a frame at its time: that frame's state is not the state after its
        // chunk, so the next frame is the key frame.
        KeyFrameCase{"ACrcErrorAfterTheFrame", 35, 1, milliseconds(100), 3, 7, {1, 11, 22, 32}},
        // Fifty frames a chunk, a hundred chunks a second: only a chunk's last frame, and one
        // every 4096 frames, well within the second.
        KeyFrameCase{"Flood", 200, 50, milliseconds(10), 0, 20, {49, 4149, 8249}}),
    [](const ::testing::TestParamInfo<KeyFrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace telvix::session
