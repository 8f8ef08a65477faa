// The live link's receive taps: every tap added is told of each chunk, and a tap removed
// leaves the others added.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "cli/PortMessageSink.h"

namespace telvix::cli {
namespace {

using namespace std::chrono_literals;

// Keeps the bytes and read times a link hands to its taps, so that a test can see who was told
// what. The test calls the link's receive method directly, without running the loop, and removes
// one of two taps between two chunks. The link's own byte callback must get both chunks whatever
// taps are added.
class ChunkCollector : public LiveLink::ReceiveTap {
  public:
    void OnChunkReceived(std::span<const std::uint8_t> bytes,
                         std::chrono::nanoseconds readAt) override {
        received.append(bytes.begin(), bytes.end());
        times.push_back(readAt);
    }

    std::string received;
    std::vector<std::chrono::nanoseconds> times;
};

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(LiveLinkTapTest, EveryTapHearsTheChunksAndARemovedOneLeavesTheOthers) {
    OwnerLoop loop;
    PortMessageSink messages("telvix-cli monitor", "/dev/null");
    std::string decoded;
    LiveLink link(loop, "/dev/null", messages, [&decoded](std::span<const std::uint8_t> bytes) {
        decoded.append(bytes.begin(), bytes.end());
    });
    ChunkCollector session;
    ChunkCollector other;
    link.AddReceiveTap(session);
    link.AddReceiveTap(other);
    link.AddReceiveTap(other);  // once only

    link.OnBytesReceived(Bytes("S000001 "), 5ms);
    // Removed between the chunks, so this tap must keep the first and miss the second.
    link.RemoveReceiveTap(session);
    link.OnBytesReceived(Bytes("J042 "), 7ms);

    EXPECT_EQ(session.received, "S000001 ");
    EXPECT_EQ(session.times, (std::vector<std::chrono::nanoseconds>{5ms}));
    EXPECT_EQ(other.received, "S000001 J042 ");
    // One time per chunk: a tap added twice and told twice would hold 5 ms two times.
    EXPECT_EQ(other.times, (std::vector<std::chrono::nanoseconds>{5ms, 7ms}));
    EXPECT_EQ(decoded, "S000001 J042 ");
}

}  // namespace
}  // namespace telvix::cli
