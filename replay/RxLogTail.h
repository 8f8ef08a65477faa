#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvix::replay {

// The newest lines of the receive log, as a log pane that keeps a bounded number of lines shows
// them. Appending costs constant time on average: the text is cut only when it has grown to
// twice the limit.
class RxLogTail {
  public:
    explicit RxLogTail(std::size_t maxLines) : m_maxLines(maxLines) {}

    void Append(std::string_view text);
    void Clear();

    // The last maxLines lines (an unfinished last line counts as one), in order.
    std::string_view Text() const;
    std::size_t MaxLines() const { return m_maxLines; }

  private:
    void DropOldest();

    std::size_t m_maxLines;
    std::string m_text;
    std::size_t m_lineBreaks = 0;
};

}  // namespace telvix::replay
