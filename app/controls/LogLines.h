#pragma once

#include <string>
#include <string_view>

namespace telvix::app {

// How text is shaped for a log pane that keeps a bounded number of bounded lines.

// `text` with a line feed inserted wherever a line would grow past `maxChars` characters.
// `column` is the length of the line the text continues; it is updated to the length of the
// line the result ends in. Carriage returns and line feeds both end a line, as in the pane.
std::string BreakLongLines(std::string_view text, int& column, int maxChars);

// The part of `text` that a pane keeping only its newest `maxLines` lines would still show
// after `text` is appended to it. Everything before the last maxLines line feeds would be
// dropped by the pane at once, so it need not be laid out at all. Only line feeds are counted:
// a pane may also break lines at a lone carriage return, so the tail can be longer than
// needed, never shorter.
std::string_view LogTailThatStays(std::string_view text, int maxLines);

// Where a piece of about `size` characters of `text` that starts at `from` may end so that
// appending the pieces one by one gives what appending the whole gives: after its last line
// feed when it has one, and never between a carriage return and the line feed that follows it.
std::size_t LogPieceEnd(std::string_view text, std::size_t from, std::size_t size);

}  // namespace telvix::app
