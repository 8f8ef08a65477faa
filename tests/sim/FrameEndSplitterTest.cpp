/*
 * Checks that a capture is cut after each complete frame or reply, where a receiver is idle again,
 * with leftovers as the last piece. Each case lists the expected pieces.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "sim/FrameEndSplitter.h"

namespace telvix::sim {
namespace {

struct SplitCase {
    const char* name;
    std::string capture;
    std::vector<std::string> pieces;
};

// The length is given because the reply ends in a zero byte, which would otherwise be lost as the
// end of the literal.
const std::string kReply("\xB6\x41\x01\x01\x07\x00", 6);

// A later Z starts the count of four closing bytes anew: SZ12Z4567 ends after 4567, not after
// 12Z4. An overlong frame is cut after its S and 260 more bytes, noise alone after 260.
std::vector<SplitCase> SplitCases() {
    return {
        {"Empty", "", {}},
        {"OneFrame", "SZ6A96", {"SZ6A96"}},
        {"NoiseStaysWithTheFollowingFrame",
         "xxSH0850 Z1234SZ6A96yy",
         {"xxSH0850 Z1234", "SZ6A96", "yy"}},
        {"ReplyIsAPieceOfItsOwn", "SZ6A96" + kReply + "SZ6A96", {"SZ6A96", kReply, "SZ6A96"}},
        {"SInsideAReplyStartsNoFrame",
         std::string("\xB6\x41SZ\x07\x00", 6) + "SZ6A96",
         {std::string("\xB6\x41SZ\x07\x00", 6), "SZ6A96"}},
        {"AZInsideTheCrcRearmsTheTrailer", "SZ12Z4567S", {"SZ12Z4567", "S"}},
        {"UnfinishedFrameIsTheLastPiece", "SZ6A96SH08", {"SZ6A96", "SH08"}},
        {"OverlongFrameEndsAfter260Bytes",
         "S" + std::string(300, 'x'),
         {"S" + std::string(260, 'x'), std::string(40, 'x')}},
        {"NoiseAloneComesInPiecesOf260Bytes",
         std::string(600, '\0'),
         {std::string(260, '\0'), std::string(260, '\0'), std::string(80, '\0')}},
    };
}

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplaySplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ReplaySplitting, CutsWhereAReceiverIsIdleAgain) {
    const SplitCase& c = GetParam();
    const auto pieces = SplitAtFrameEnds(c.capture);
    EXPECT_EQ(pieces, c.pieces);
    // Holds the table to the rule as well: no byte of the capture may be lost, added or moved.
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), c.capture);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaySplitting, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace telvix::sim
