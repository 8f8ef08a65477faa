#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/core/MonitorFixture.h"

namespace telvix::test {
namespace {

// Streams of any bytes must keep the receiver inside its buffer; the sanitizer builds turn any
// read or write outside it into a failure.
class Robustness : public MonitorFixture {
  protected:
    void FeedChecked(const std::string& bytes) {
        for (char c : bytes) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(c));
            ASSERT_LE(monitor.ReceiveWriteOffset(), 264u);
        }
    }

    std::string RandomBytes(std::size_t size, std::string_view alphabet = {}) {
        std::uniform_int_distribution<int> byte(0, 255);
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) {
            if (alphabet.empty()) {
                bytes += static_cast<char>(byte(m_random));
            } else {
                bytes += alphabet[static_cast<std::size_t>(byte(m_random)) % alphabet.size()];
            }
        }
        return bytes;
    }

    std::mt19937 m_random{20240613};
};

TEST_F(Robustness, SurvivesRandomBytes) {
    for (int round = 0; round < 200; ++round) {
        FeedChecked(RandomBytes(400));
        if (round % 50 == 0) {
            monitor.ResetDisplay();
        }
    }
}

// Frames with valid CRCs reach the decoder whatever their bodies hold: short fields right
// before the trailer, NULs, bytes above 0x7F, fields of every letter.
TEST_F(Robustness, DecodesFramesOfAnyContent) {
    const std::string fieldBytes("ABCDEFGHIJKLMNOPQRSTUVWabcz01234567.+- \x00\x7F\x80\xB6\xFF", 45);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::uniform_int_distribution<std::size_t> length(0, 255);
        std::string body = "S" + RandomBytes(length(m_random), fieldBytes);
        if (round % 3 == 0) {
            body += std::string(" ") + "APW"[round % 9 / 3] + (round % 2 ? "A " : " ");
        }
        const std::string frame = core::EncodeTelemetryFrame(body.substr(0, 256));
        const int errorsBefore = monitor.CrcErrors();
        FeedChecked(frame);
        accepted += monitor.CrcErrors() == errorsBefore ? 1 : 0;
        FeedChecked(RandomBytes(round % 7));
    }
    EXPECT_GT(accepted, 1000);  // the decoder was really exercised
}

TEST_F(Robustness, HandlesEarlyChecksAfterInterruptedFrames) {
    for (int round = 0; round < 500; ++round) {
        FeedChecked("S" + RandomBytes(static_cast<std::size_t>(round % 20)) + "Z" +
                    RandomBytes(static_cast<std::size_t>(round % 4)));
        monitor.ResetDisplay();
        FeedChecked("S" + RandomBytes(6, " 0P"));
    }
}

}  // namespace
}  // namespace telvix::test
