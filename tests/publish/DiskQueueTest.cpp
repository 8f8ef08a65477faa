// The queue on disk that keeps events for the broker: across reopening, past its bound, and
// after a write cut short by a kill.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "publish/DiskQueue.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::publish {
namespace {

namespace fs = std::filesystem;

class DiskQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-queue-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    static std::vector<std::uint64_t> Ids(const DiskQueue& queue) {
        std::vector<std::uint64_t> ids;
        for (const DiskQueue::Record& record : queue.Pending()) {
            ids.push_back(record.id);
        }
        return ids;
    }
    std::vector<fs::path> Segments() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_directory)) {
            if (entry.path().extension() == ".seg") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_directory;
};

TEST_F(DiskQueueTest, WhatWasNotDeliveredIsPendingAgainAfterReopening) {
    {
        DiskQueue queue(m_directory, 1 << 20);
        ASSERT_TRUE(Succeeded(queue.Open()));
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(Succeeded(queue.Append("event " + std::to_string(i))));
        }
        ASSERT_TRUE(Succeeded(queue.MarkDelivered(2)));
        EXPECT_EQ(Ids(queue), (std::vector<std::uint64_t>{3, 4, 5}));
    }
    DiskQueue reopened(m_directory, 1 << 20);
    ASSERT_TRUE(Succeeded(reopened.Open()));
    EXPECT_EQ(Ids(reopened), (std::vector<std::uint64_t>{3, 4, 5}));
    EXPECT_EQ(reopened.Pending().front().text, "event 3");
    EXPECT_EQ(reopened.NextId(), 6u);
    ASSERT_TRUE(Succeeded(reopened.Append("event 6")));
    ASSERT_TRUE(Succeeded(reopened.MarkDelivered(6)));
    EXPECT_TRUE(reopened.Pending().empty());

    // Ids go on counting even when nothing is pending.
    DiskQueue again(m_directory, 1 << 20);
    ASSERT_TRUE(Succeeded(again.Open()));
    EXPECT_TRUE(again.Pending().empty());
    EXPECT_EQ(again.NextId(), 7u);
}

TEST_F(DiskQueueTest, ALineCutShortByAKillIsIgnoredAndDoesNotSpoilLaterRecords) {
    {
        DiskQueue queue(m_directory, 1 << 20);
        ASSERT_TRUE(Succeeded(queue.Open()));
        ASSERT_TRUE(Succeeded(queue.Append("whole")));
    }
    {
        std::ofstream segment(Segments().back(), std::ios::app);
        segment << "2 {\"half";
    }
    {
        DiskQueue queue(m_directory, 1 << 20);
        ASSERT_TRUE(Succeeded(queue.Open()));
        EXPECT_EQ(Ids(queue), (std::vector<std::uint64_t>{1}));
        ASSERT_TRUE(Succeeded(queue.Append("after")));
    }
    DiskQueue queue(m_directory, 1 << 20);
    ASSERT_TRUE(Succeeded(queue.Open()));
    ASSERT_EQ(queue.Pending().size(), 2u);
    EXPECT_EQ(queue.Pending()[1].id, 2u);
    EXPECT_EQ(queue.Pending()[1].text, "after");
}

TEST_F(DiskQueueTest, PastTheBoundTheOldestAreDroppedAndCounted) {
    constexpr std::uint64_t kBound = 16 * 1024;
    constexpr int kRecords = 600;
    const std::string text(90, 'x');
    {
        DiskQueue queue(m_directory, kBound);
        ASSERT_TRUE(Succeeded(queue.Open()));
        for (int i = 0; i < kRecords; ++i) {
            ASSERT_TRUE(Succeeded(queue.Append(text)));
            ASSERT_LE(queue.DiskBytes(), kBound);
        }
        const std::vector<std::uint64_t> ids = Ids(queue);
        ASSERT_FALSE(ids.empty());
        EXPECT_GT(queue.Dropped(), 0u);
        EXPECT_EQ(queue.Dropped() + ids.size(), static_cast<std::uint64_t>(kRecords));
        // The newest are kept, with no gap.
        EXPECT_EQ(ids.back(), static_cast<std::uint64_t>(kRecords));
        EXPECT_EQ(ids.back() - ids.front() + 1, ids.size());
        // Dropping whole segments still keeps most of the bound's worth.
        EXPECT_GE(ids.size() * (text.size() + 5), kBound / 2);
    }
    DiskQueue reopened(m_directory, kBound);
    ASSERT_TRUE(Succeeded(reopened.Open()));
    EXPECT_EQ(reopened.Dropped() + reopened.Pending().size(), static_cast<std::uint64_t>(kRecords));
}

TEST_F(DiskQueueTest, DeliveredSegmentsLeaveTheDisk) {
    DiskQueue queue(m_directory, 64 * 1024);
    ASSERT_TRUE(Succeeded(queue.Open()));  // segments of 4 KiB
    const std::string text(200, 'y');
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(Succeeded(queue.Append(text)));
    }
    ASSERT_GT(Segments().size(), 3u);
    ASSERT_TRUE(Succeeded(queue.MarkDelivered(100)));
    EXPECT_EQ(Segments().size(), 1u);
    EXPECT_LT(queue.DiskBytes(), 4096u + 300u);
    EXPECT_TRUE(queue.Pending().empty());
}

TEST_F(DiskQueueTest, ADirectoryThatCannotBeMadeIsAnError) {
    const fs::path file = m_directory / "plain-file";
    std::ofstream(file) << "x";
    DiskQueue queue(file / "queue", 1 << 20);
    const core::Outcome opened = queue.Open();
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.Error(), ENOTDIR);
    EXPECT_EQ(opened.Text(),
              "cannot create '" + (file / "queue").string() + "': " + std::strerror(ENOTDIR));
    EXPECT_FALSE(queue.Append("lost"));
}

}  // namespace
}  // namespace telvix::publish
