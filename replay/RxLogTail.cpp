#include "replay/RxLogTail.h"

#include <algorithm>

namespace telvix::replay {

namespace {

// Where the last `lines` lines of `text` start.
std::size_t StartOfLastLines(std::string_view text, std::size_t lines) {
    if (lines == 0) {
        return text.size();
    }
    // An unfinished last line is one of them; a finished one ends with the text's last break.
    std::size_t breaksToPass = text.empty() || text.back() == '\n' ? lines + 1 : lines;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (text[i - 1] == '\n' && --breaksToPass == 0) {
            return i;
        }
    }
    return 0;
}

}  // namespace

void RxLogTail::Append(std::string_view text) {
    m_text += text;
    m_lineBreaks += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (m_lineBreaks > 2 * m_maxLines + 1) {
        DropOldest();
    }
}

void RxLogTail::Clear() {
    m_text.clear();
    m_lineBreaks = 0;
}

std::string_view RxLogTail::Text() const {
    const std::string_view all(m_text);
    return all.substr(StartOfLastLines(all, m_maxLines));
}

void RxLogTail::DropOldest() {
    const std::size_t keepFrom = StartOfLastLines(m_text, m_maxLines);
    m_lineBreaks -= static_cast<std::size_t>(
        std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(keepFrom), '\n'));
    m_text.erase(0, keepFrom);
}

}  // namespace telvix::replay
