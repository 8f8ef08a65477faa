#include "controls/LogTail.h"

namespace telvix {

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

}  // namespace telvix
