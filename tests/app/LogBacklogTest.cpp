// The receive log's way to its pane: in slices, bounded, and in the end the same pane as text
// appended piece by piece as it came.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <string>
#include <vector>

#include "app/controls/LogLines.h"
#include "app/controls/LogView.h"
#include "app/dialog/LogBacklog.h"

namespace telvix::app {
namespace {

// Runs of reply-like text without a line end (the first one continuing the pane's last
// line), frame-like lines with every kind of line end, and a line far longer than the pane's
// line limit.
std::vector<std::string> LogPieces(int count) {
    const std::vector<std::string> ends{"\r\n", "\n", "\r", " "};
    std::vector<std::string> pieces;
    for (int i = 0; i < count; ++i) {
        if (i % 97 == 0) {
            for (int reply = 0; reply < 40; ++reply) {
                pieces.push_back("0xB6 0x41 0x04 0x05 0x06 0x06 ");
            }
        }
        pieces.push_back("S000000 H" + std::to_string(i) + std::string(80, '7') +
                         ends[i % ends.size()]);
    }
    pieces.push_back(std::string(3 * LogView::kMaxLineChars + 5, 'x') + "\r\n");
    return pieces;
}

TEST(LogBacklogTest, SlicesEndInTheSamePaneAsPieceByPieceAppends) {
    for (int count : {10, 3 * LogView::kMaxLines}) {
        SCOPED_TRACE(count);
        LogView expected;
        LogView pane;
        expected.Append("old line\r\nunfinished ");
        pane.Append("old line\r\nunfinished ");
        LogBacklog backlog(pane);
        for (const std::string& piece : LogPieces(count)) {
            expected.Append(piece);
            backlog.Add(piece);
        }
        int slices = 0;
        while (!backlog.Empty() && slices < 100000) {
            backlog.Feed(LogBacklog::Amount::Slice);
            ++slices;
        }
        EXPECT_TRUE(backlog.Empty());
        EXPECT_EQ(pane.toPlainText(), expected.toPlainText());
    }
}

// Pieces never split a CR LF pair, which the pane would take for two line ends.
TEST(LogLinesTest, PiecesEndAfterALineFeedOrOutsideACrLfPair) {
    struct Case {
        std::string_view text;
        std::size_t from;
        std::size_t size;
        std::size_t end;
    };
    for (const Case& c :
         {Case{"abcdef", 0, 4, 4}, Case{"ab\ncdef", 0, 4, 3}, Case{"abc\r\ndef", 0, 4, 5},
          Case{"abc\rdef", 0, 4, 4}, Case{"xxabc\r\nd", 2, 4, 7}, Case{"abc", 1, 10, 3}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LogPieceEnd(c.text, c.from, c.size), c.end);
    }
}

TEST(LogBacklogTest, DroppedTextNeverReachesThePane) {
    LogView pane;
    LogBacklog backlog(pane);
    backlog.Add("first\r\n");
    backlog.Feed(LogBacklog::Amount::All);
    backlog.Add("dropped\r\n");
    backlog.Drop();
    backlog.Add("second\r\n");
    backlog.Feed(LogBacklog::Amount::All);
    EXPECT_EQ(pane.toPlainText(), "first\nsecond\n");
}

// Noise that completes chance replies and never a frame writes log text without a line end;
// the pane's lines stay bounded all the same.
TEST(LogViewLineTest, AnOverlongLineContinuesOnTheNextLine) {
    LogView pane;
    const std::string reply = "0xB6 0x41 0x04 0x05 0x06 0x06 ";
    const int replies = 3 * LogView::kMaxLineChars / static_cast<int>(reply.size());
    std::string all;
    for (int i = 0; i < replies; ++i) {
        pane.Append(reply);
        all += reply;
    }
    QString shown;
    for (QTextBlock block = pane.document()->firstBlock(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.length() - 1, LogView::kMaxLineChars);
        shown += block.text();
    }
    EXPECT_EQ(shown.toStdString(), all);
    EXPECT_EQ(pane.document()->blockCount(), 3);
}

}  // namespace
}  // namespace telvix::app
