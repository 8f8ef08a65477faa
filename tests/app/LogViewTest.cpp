/*
 * Feeds a LogView plain and coloured text, typed keys, undo and clearing, and reads back its text,
 * character formats and blocks. Each line end closes a block, so text that ends in one leaves an
 * empty last block, which the line counts allow for. The last test gives two panes the same text,
 * one piece by piece and one in a single append, and takes the first as the expected result.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <string>
#include <vector>

#include "app/controls/LogView.h"

namespace telvix::app {
namespace {

// The foreground colour of the text at `position`.
QColor ColourAt(const LogView& log, int position) {
    // A cursor's charFormat() describes the character before it, so the cursor goes one past the
    // position: for "late" at 3 in "00 late" it stands at 4 and reads the "l".
    QTextCursor cursor(log.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}

TEST(LogViewTest, AppendsAtTheEndWhereverTheCaretIs) {
    LogView log;
    log.Append("first\r\n");
    QTextCursor caret = log.textCursor();
    caret.setPosition(0);
    log.setTextCursor(caret);
    // The keys land at the caret, now at 0, and make "typed first"; the append after them must
    // still go to the end.
    QTest::keyClicks(&log, "typed ");
    log.Append("second\r\n");
    EXPECT_EQ(log.toPlainText(), "typed first\nsecond\n");
}

TEST(LogViewTest, ColouredTextThenPlainAppendComesOutBlack) {
    LogView log;
    log.Append("00 ");
    // The caret now stands just where the red text goes in, so its colour could carry over to the
    // next append.
    log.MoveCaretToEnd();
    log.AppendColored("late\n", core::kRed, core::kBlack);
    log.Append("B6 ");
    const QString text = log.toPlainText();
    EXPECT_EQ(text, "00 late\nB6 ");
    EXPECT_EQ(ColourAt(log, text.indexOf("00")), QColor(Qt::black));
    EXPECT_EQ(ColourAt(log, text.indexOf("late")), QColor(Qt::red));
    EXPECT_EQ(ColourAt(log, text.indexOf("B6")), QColor(Qt::black));
}

TEST(LogViewTest, AppendsAndClearCannotBeUndone) {
    LogView log;
    log.Append("kept\n");
    QTest::keySequence(&log, QKeySequence::Undo);
    EXPECT_EQ(log.toPlainText(), "kept\n");
    log.Clear();
    QTest::keySequence(&log, QKeySequence::Undo);
    EXPECT_EQ(log.toPlainText(), "");
}

TEST(LogViewTest, KeepsOnlyTheNewestLines) {
    LogView log;
    const int total = LogView::kMaxLines * 3;
    for (int line = 0; line < total; ++line) {
        log.Append("line " + std::to_string(line) + "\r\n");
    }
    EXPECT_LE(log.blockCount(), LogView::kMaxLines);
    const int oldestKept = total - (log.blockCount() - 1);
    EXPECT_EQ(log.document()->firstBlock().text().toStdString(),
              "line " + std::to_string(oldestKept));
    EXPECT_EQ(log.document()->lastBlock().previous().text().toStdString(),
              "line " + std::to_string(total - 1));
}

// A pane given many lines in one append shows exactly what it shows when given them one by
// one, whatever line ends they use and whatever the pane already held.
TEST(LogViewTest, OneLongAppendShowsWhatLineByLineAppendsShow) {
    struct Case {
        std::vector<std::string> ends;
        int lines;
    };
    const std::vector<std::string> crlf{"\r\n"};
    const std::vector<std::string> mixed{"\r\n", "\n", "\r", " "};
    const int max = LogView::kMaxLines;
    for (const Case& c :
         {Case{crlf, max - 1}, Case{crlf, max}, Case{crlf, max + 1}, Case{mixed, 2 * max + 7}}) {
        for (const std::string before : {"", "old 0\r\nold 1\r\n", "old 0\r\nunfinished "}) {
            SCOPED_TRACE("\"" + before + "\" before, " + std::to_string(c.lines) + " lines");
            LogView oneByOne;
            LogView atOnce;
            oneByOne.Append(before);
            atOnce.Append(before);
            std::string text;
            for (int line = 0; line < c.lines; ++line) {
                const std::string piece =
                    "line " + std::to_string(line) + c.ends[line % c.ends.size()];
                oneByOne.Append(piece);
                text += piece;
            }
            atOnce.Append(text);
            EXPECT_EQ(atOnce.toPlainText(), oneByOne.toPlainText());
        }
    }
}

}  // namespace
}  // namespace telvix::app
