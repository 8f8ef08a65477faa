#include "app/controls/LogLines.h"

namespace telvix::app {

std::string BreakLongLines(std::string_view text, int& column, int maxChars) {
    std::string broken;
    broken.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            column = 0;
        } else if (column++ >= maxChars) {
            broken += '\n';
            column = 1;
        }
        broken += c;
    }
    return broken;
}

std::string_view LogTailThatStays(std::string_view text, int maxLines) {
    // The first kept line feed ends the pane's old last line; the maxLines lines after it,
    // the last one possibly empty, are the ones that stay.
    int feedsToKeep = maxLines;
    for (std::size_t pos = text.size(); pos > 0; --pos) {
        if (text[pos - 1] == '\n' && --feedsToKeep == 0) {
            return text.substr(pos - 1);
        }
    }
    return text;
}

std::size_t LogPieceEnd(std::string_view text, std::size_t from, std::size_t size) {
    if (size >= text.size() - from) {
        return text.size();
    }
    const std::size_t lastFeed = text.substr(from, size).rfind('\n');
    if (lastFeed != std::string_view::npos) {
        return from + lastFeed + 1;
    }
    const std::size_t end = from + size;
    return text[end - 1] == '\r' && text[end] == '\n' ? end + 1 : end;
}

}  // namespace telvix::app
