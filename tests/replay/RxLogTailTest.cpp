/*
 * Appends text in pieces to a tail with a line limit and checks that only the newest lines remain,
 * however the text was split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/RxLogTail.h"

namespace telvix::replay {
namespace {

TEST(RxLogTailTest, KeepsTheNewestLines) {
    struct Case {
        std::size_t maxLines;
        std::vector<std::string> appended;
        std::string shown;
    };
    // An unfinished last line counts towards the limit: with two lines allowed, a, b and an
    // unended c leave b and c. A line may also get its ending from the next append.
    const std::vector<Case> cases{
        {2, {}, ""},
        {2, {"a\r\n"}, "a\r\n"},
        {2, {"a\r\n", "b\r\n", "c\r\n"}, "b\r\nc\r\n"},
        {2, {"a\r\nb\r\nc"}, "b\r\nc"},
        {2, {"a\r\nb", "\r\nc\r\n"}, "b\r\nc\r\n"},
        {0, {"a\r\n"}, ""},
        // Past the point where the oldest text is cut, many times over.
        {3, std::vector<std::string>(50, "x\r\n"), "x\r\nx\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        RxLogTail tail(c.maxLines);
        for (const std::string& text : c.appended) {
            tail.Append(text);
        }
        EXPECT_EQ(tail.Text(), c.shown)
            << c.maxLines << " lines, " << c.appended.size() << " appends";
    }
}

}  // namespace
}  // namespace telvix::replay
