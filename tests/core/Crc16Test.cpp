#include "core/protocol/Crc16.h"

#include <gtest/gtest.h>

#include <string>

#include "core/protocol/ByteToHex.h"

namespace telvix::core {
namespace {

std::uint16_t CrcOf(const std::string& text) {
    return Crc16::Of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The 256 byte values, rising or falling.
std::string EveryByte(bool falling) {
    std::string text;
    for (int i = 0; i < 256; ++i) {
        text += static_cast<char>(falling ? 255 - i : i);
    }
    return text;
}

struct CrcCase {
    std::string text;
    std::uint16_t crc;
};

class Crc16KnownAnswer : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc16KnownAnswer, MatchesXmodem) {
    const CrcCase& c = GetParam();
    EXPECT_EQ(CrcOf(c.text), c.crc);

    Crc16 crc;
    crc.Update(0xFF);  // a computation always starts from a cleared register
    crc.Reset();
    for (char ch : c.text) {
        crc.Update(static_cast<std::uint8_t>(ch));
    }
    EXPECT_EQ(crc.High(), c.crc >> 8);
    EXPECT_EQ(crc.Low(), c.crc & 0xFF);

    // A range goes on from what the register holds, as its bytes one by one would.
    Crc16 split;
    const std::size_t half = c.text.size() / 2;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
    split.Update(bytes, half);
    split.Update(bytes + half, c.text.size() - half);
    EXPECT_EQ(split.Value(), c.crc);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Crc16KnownAnswer,
    ::testing::Values(CrcCase{"123456789", 0x31C3}, CrcCase{"S", 0x6A96}, CrcCase{"", 0x0000},
                      // high byte below 16
                      CrcCase{"S4C06", 0x0A05},
                      // every byte value, up and down
                      CrcCase{EveryByte(false), 0x7E55},
                      CrcCase{EveryByte(true) + EveryByte(true) + EveryByte(true), 0xC76E}));

TEST(ByteToHex, GivesTwoUpperCaseDigitsOfTheLowByte) {
    const std::pair<unsigned, std::string> cases[] = {{0x00, "00"}, {0x0F, "0F"}, {0x10, "10"},
                                                      {0xFF, "FF"}, {0x0B, "0B"}, {0x1B6, "B6"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ByteToHex(value), text) << value;
    }
}

}  // namespace
}  // namespace telvix::core
