// Every byte value on the line, inside frames and between them: valid frames are decoded
// whatever they carry, CRC-bad ones are counted exactly, and bytes between frames start nothing
// unless they are a frame's or a reply's first byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::faults {
namespace {

constexpr char kFrameStart = 'S';
constexpr char kFrameEnd = 'Z';
constexpr char kReplyStart = static_cast<char>(0xB6);

// The byte values from `first` up, wrapping round, that `keep` accepts.
template <typename Keep>
std::string ByteValues(int first, Keep keep) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        const char byte = static_cast<char>((first + i) % 256);
        if (keep(byte)) {
            bytes += byte;
        }
    }
    return bytes;
}

// Between frames: everything but the two bytes that open a frame or a reply.
std::string Gap(int first) {
    return ByteValues(first, [](char b) { return b != kFrameStart && b != kReplyStart; });
}

// The same frame with its last CRC digit changed to another hexadecimal digit.
std::string WithWrongCrc(std::string frame) {
    char& digit = frame.back();
    digit = digit == '0' ? '1' : '0';
    return frame;
}

// Reception logs and reports a frame's text up to its first NUL.
std::string UpToNul(const std::string& frame) {
    return frame.substr(0, frame.find('\0'));
}

struct Stream {
    std::string bytes;
    std::vector<std::string> accepted;
    int rejected = 0;

    void Good(const std::string& frame) {
        bytes += frame;
        accepted.push_back(UpToNul(frame));
    }
    void Bad(const std::string& frame) {
        bytes += WithWrongCrc(frame);
        ++rejected;
    }
};

TEST(ByteValuesTest, FramesCarryingEveryByteDecodeAndBadOnesAreCountedExactly) {
    // Frame bodies: every value but the end mark, NUL last so that the text before it shows.
    const std::string body = ByteValues(1, [](char b) { return b != kFrameEnd; });
    // The longest frame reception checks: 261 bytes with its last CRC digit.
    const std::string longest = core::EncodeTelemetryFrame(std::string(1, kFrameStart) + body);
    ASSERT_EQ(longest.size(), 261u);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < body.size(); at += 64) {
        pieces.push_back(
            core::EncodeTelemetryFrame(std::string(1, kFrameStart) + body.substr(at, 64)));
    }

    Stream stream;
    stream.bytes += Gap(0);
    stream.Good(longest);
    stream.bytes += Gap(128);
    stream.Bad(longest);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        stream.bytes += Gap(static_cast<int>(i) * 61);
        stream.Good(pieces[i]);
        stream.bytes += Gap(255 - static_cast<int>(i) * 37);
        stream.Bad(pieces[i]);
    }
    // A reply between frames: logged, its digits read back.
    stream.bytes += std::string{kReplyStart, 0x41, 0x04, 0x05, 0x06, 0x06};
    // A stray frame start that never ends: dropped once it overflows, without a count.
    stream.bytes += kFrameStart + std::string(300, '7');
    stream.Good(core::EncodeTelemetryFrame("S000000 H0850 J045 "));

    sim::PtyModule line = Required(sim::PtyModule::Open());
    WindowUnderTest test({line.DevicePath()});
    ASSERT_TRUE(test.Connect());
    ASSERT_TRUE(WriteAll(line.MasterFd(), stream.bytes));
    ASSERT_TRUE(WaitUntil([&] { return test.counter.accepted.size() == stream.accepted.size(); },
                          kHangGuardMs))
        << test.counter.accepted.size() << " accepted, " << test.counter.rejected << " rejected, "
        << test.counter.replies << " replies, " << line.UnreadBytes() << " bytes unread";

    EXPECT_EQ(test.counter.accepted, stream.accepted);
    EXPECT_EQ(test.counter.rejected, stream.rejected);
    ASSERT_TRUE(test.WaitForDisplay());
    EXPECT_EQ(test.TextOf(core::ids::kCrcErrors), QString::number(stream.rejected));
    EXPECT_EQ(test.counter.replies, 1);
    EXPECT_EQ(test.TextOf(core::ids::kProgramReadback), "456");
    EXPECT_EQ(test.TextOf(core::ids::kTacho), "0850");
    EXPECT_TRUE(test.ConnectedLook());
    EXPECT_TRUE(test.Messages().empty());
}

}  // namespace
}  // namespace telvix::faults
