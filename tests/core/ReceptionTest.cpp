#include <gtest/gtest.h>

#include <string>

#include "tests/core/MonitorFixture.h"

using namespace telvix::core;

namespace telvix::test {
namespace {

using Reception = MonitorFixture;

TEST_F(Reception, AcceptsAFrameWithMatchingCrc) {
    Feed("SZ6A96");
    EXPECT_EQ(display.RxLog(), "SZ6A96\r\n");
    EXPECT_EQ(monitor.CrcErrors(), 0);
    EXPECT_EQ(Text(ids::kCrcErrors), "0");
}

TEST_F(Reception, CountsAndShowsAFrameWithWrongCrc) {
    Feed("SZ6a96");  // lower-case digits never match
    EXPECT_EQ(display.RxLog(), "");
    EXPECT_EQ(monitor.CrcErrors(), 1);
    EXPECT_EQ(Text(ids::kCrcErrors), "1");
    Feed("SJ12 Z0000");
    EXPECT_EQ(Text(ids::kCrcErrors), "2");
}

TEST_F(Reception, ExpectsTwoDigitsPerCrcByte) {
    struct Case {
        const char* trailer;
        bool accepted;
    };
    // CRC of "S4C06" is 0x0A05.
    for (const Case& c :
         {Case{"0A05", true}, Case{"A5\r\n", false}, Case{"A500", false}, Case{"0a05", false}}) {
        display.ClearRxLog();
        const int errorsBefore = monitor.CrcErrors();
        Feed(std::string("S4C06Z") + c.trailer);
        EXPECT_EQ(display.RxLog() == "S4C06Z0A05\r\n", c.accepted) << c.trailer;
        EXPECT_EQ(monitor.CrcErrors() - errorsBefore, c.accepted ? 0 : 1) << c.trailer;
    }
}

TEST_F(Reception, DropsBytesBeforeTheStartAndBetweenFrames) {
    const std::string frame = EncodeTelemetryFrame("SJ045 ");
    Feed("xyz 12\r\n\x01\xFF" + frame + "garbage Z1234" + frame);
    EXPECT_EQ(display.RxLog(), frame + "\r\n" + frame + "\r\n");
    EXPECT_EQ(monitor.CrcErrors(), 0);
}

TEST_F(Reception, KeepsStartBytesInsideAFrameAsData) {
    const std::string frame = EncodeTelemetryFrame("SJ045 S \xB6\x41 SJ046 ");
    Feed(frame);
    EXPECT_EQ(display.RxLog(), frame + "\r\n");
    EXPECT_EQ(Text(ids::kProgramReadback), "");
}

TEST_F(Reception, AZInsideTheCrcRearmsTheCountdown) {
    // Without the re-arming the check would run at the second "Z" and fail.
    const std::string frame = EncodeTelemetryFrame("SZ12");
    ASSERT_EQ(frame.substr(0, 5), "SZ12Z");
    Feed(frame);
    EXPECT_EQ(display.RxLog(), frame + "\r\n");
    EXPECT_EQ(monitor.CrcErrors(), 0);

    // A "Z" among the CRC digits: the check waits four bytes after it.
    Feed("SZ6AZ");
    EXPECT_EQ(monitor.CrcErrors(), 0);
    Feed("123");
    EXPECT_EQ(monitor.CrcErrors(), 0);
    Feed("4");
    EXPECT_EQ(monitor.CrcErrors(), 1);
}

TEST_F(Reception, ChecksAFrameOf261BytesEndingWithItsLastCrcDigit) {
    const std::string frame = EncodeTelemetryFrame("S" + std::string(255, ' '));
    ASSERT_EQ(frame.size(), 261u);
    Feed(frame);
    EXPECT_EQ(display.RxLog(), frame + "\r\n");
}

TEST_F(Reception, DropsAFrameWhose261stByteIsNotItsLastCrcDigit) {
    // The 261st byte is the third CRC digit: dropped silently, the fourth digit is ignored.
    const std::string tooLong = EncodeTelemetryFrame("S" + std::string(256, ' '));
    ASSERT_EQ(tooLong.size(), 262u);
    Feed(tooLong.substr(0, 261));
    EXPECT_EQ(monitor.ReceiveWriteOffset(), 0u);
    Feed(tooLong.substr(261));
    EXPECT_EQ(display.RxLog(), "");
    EXPECT_EQ(monitor.CrcErrors(), 0);
}

TEST_F(Reception, DropsABodyWithoutEndAt261Bytes) {
    Feed("S" + std::string(259, '1'));
    EXPECT_EQ(monitor.ReceiveWriteOffset(), 260u);
    Feed("1");
    EXPECT_EQ(monitor.ReceiveWriteOffset(), 0u);
    // Idle again: the rest is ignored up to the next "S".
    Feed(std::string(50, '1') + "Z1234");
    EXPECT_EQ(monitor.CrcErrors(), 0);
    EXPECT_EQ(display.RxLog(), "");
    Feed("SZ6A96");
    EXPECT_EQ(display.RxLog(), "SZ6A96\r\n");
}

TEST_F(Reception, CarriesARunningCountdownIntoTheNextFrame) {
    Feed("SJ045 Z12");  // interrupted two bytes after its "Z": two counts left
    monitor.ResetDisplay();
    const std::string next = EncodeTelemetryFrame("SJ046 ");
    // The starting "S" takes no count, so the early check comes at the third byte.
    Feed(next.substr(0, 2));
    EXPECT_EQ(monitor.CrcErrors(), 0);
    Feed(next.substr(2, 1));
    EXPECT_EQ(monitor.CrcErrors(), 1);
    Feed(next.substr(2));
    EXPECT_EQ(display.RxLog(), "");
    Feed(next);
    EXPECT_EQ(display.RxLog(), next + "\r\n");
}

TEST_F(Reception, AnEarlyCheckNeverMatchesBytesOfAnEarlierFrame) {
    // The buffer still holds "0000" at positions 1 to 4 from the interrupted frame; the new
    // frame has only three bytes when its early check runs.
    Feed("S0000Z12");
    monitor.ResetDisplay();
    Feed("S00");
    EXPECT_EQ(monitor.CrcErrors(), 1);
    EXPECT_EQ(display.RxLog(), "");
}

TEST_F(Reception, AcceptsAnEarlyCheckOnFiveStoredBytes) {
    Feed("SZ");
    monitor.ResetDisplay();
    Feed("S0000");  // nothing precedes the digits, so the expected CRC is 0000
    EXPECT_EQ(monitor.CrcErrors(), 0);
    EXPECT_EQ(display.RxLog(), "S0000\r\n");
}

TEST_F(Reception, LogsAFrameOnlyUpToAnEmbeddedNul) {
    const std::string frame = EncodeTelemetryFrame(std::string("SJ045 \0 J046 ", 13));
    Feed(frame);
    EXPECT_EQ(display.RxLog(), "SJ045 ");
    EXPECT_EQ(Text(ids::kSpeed), "046");  // the decoder still gets every stored byte
}

struct ReplyCase {
    std::vector<std::uint8_t> bytes;
    std::string log;
    std::string readback;
};

class Replies : public MonitorFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, AreLoggedAndReadBackOnlyForTheProgramRead) {
    Feed({0xB6, 0x41, 0x02, 0x03, 0x04, 0x00});
    display.ClearRxLog();
    Feed(GetParam().bytes);
    EXPECT_EQ(display.RxLog(), GetParam().log);
    EXPECT_EQ(Text(ids::kProgramReadback), GetParam().readback);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Replies,
    ::testing::Values(
        ReplyCase{{0xB6, 0x41, 0x01, 0x01, 0x07, 0x00}, "0xB6 0x41 0x01 0x01 0x07 0x00 ", "117"},
        ReplyCase{{0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F}, "0xB6 0x40 0x01 0x01 0x07 0x7F ", "234"},
        ReplyCase{{0xB6, 0x41, 0x0B, 0x00, 0xFF, 0xB6}, "0xB6 0x41 0x0B 0x00 0xFF 0xB6 ", "110255"},
        // an "S" inside a reply is reply data and starts no frame
        ReplyCase{{'x', 0xB6, 0x41, 'S', 'Z', '6', 'A', '9', '6'},
                  "0xB6 0x41 0x53 0x5A 0x36 0x41 ",
                  "839054"}));

TEST_F(Reception, ReceivesAFrameRightAfterAReply) {
    Feed({0xB6, 0x41, 0x01, 0x01, 0x07, 0x00});
    Feed("SZ6A96");
    EXPECT_EQ(display.RxLog(), "0xB6 0x41 0x01 0x01 0x07 0x00 SZ6A96\r\n");
}

}  // namespace
}  // namespace telvix::test
