#include "app/dialog/LogBacklog.h"

#include <algorithm>

#include "app/controls/LogLines.h"
#include "app/controls/LogView.h"

namespace telvix::app {
namespace {

// The backlog is cut down to what the pane would keep once it grows past this size, or past
// twice what the last cut left, whichever is more, so cutting stays rare.
constexpr std::size_t kTrimSize = 1 << 20;
// One slice: pieces of this many characters until this much time has passed.
constexpr std::size_t kPieceChars = 4096;
// Every append costs the pane a fixed part besides its text (the caret, the scrolling), so once
// the text has stopped coming the slices take bigger pieces, still small enough that a piece of
// the dearest text (noise of every byte value) stays within a slice.
constexpr std::size_t kSettledPieceChars = std::size_t{32} * 1024;
constexpr qint64 kSliceMs = 8;
// The pane takes at most one part in this many of the thread's time while text keeps coming.
constexpr qint64 kTimeShareDivisor = 10;

}  // namespace

LogBacklog::LogBacklog(LogView& pane) : m_pane(pane), m_trimAt(kTrimSize) {
    m_sinceFeed.start();
    m_sinceAdd.start();
}

// Long lines are broken here as the pane would break them, so that the line limit bounds the
// backlog too.
void LogBacklog::Add(std::string_view text) {
    if (m_text.empty()) {
        m_column = m_pane.LastLineLength();
    }
    m_text += BreakLongLines(text, m_column, LogView::kMaxLineChars);
    m_sinceAdd.restart();
    if (m_text.size() > m_trimAt) {
        TrimToWhatStays();
    }
}

void LogBacklog::Drop() {
    m_text.clear();
    m_replacesPane = false;
    m_trimAt = kTrimSize;
}

void LogBacklog::Feed(Amount amount) {
    // Lines the pane would push out again before showing them are not worth laying out.
    TrimToWhatStays();
    QElapsedTimer cost;
    cost.start();
    if (m_replacesPane) {
        // The pane would push out every line it has while taking the backlog, one line at a
        // time, which costs it far more than the text itself; emptied first, it ends the same.
        m_pane.Clear();
        m_replacesPane = false;
    }
    const std::size_t pieceChars = Settled() ? kSettledPieceChars : kPieceChars;
    std::size_t fed = 0;
    while (fed < m_text.size() && (amount == Amount::All || cost.elapsed() < kSliceMs)) {
        const std::size_t end = LogPieceEnd(m_text, fed, pieceChars);
        m_pane.Append(std::string_view(m_text).substr(fed, end - fed));
        fed = end;
    }
    m_text.erase(0, fed);
    if (m_text.empty()) {
        m_trimAt = kTrimSize;
    }
    m_lastFeedMs = cost.elapsed();
    m_sinceFeed.restart();
}

qint64 LogBacklog::MsUntilDue() const {
    const qint64 shareRest = m_lastFeedMs * (kTimeShareDivisor - 1) - m_sinceFeed.elapsed();
    const qint64 untilSettled = kSettleMs - m_sinceAdd.elapsed();
    return std::max<qint64>(0, std::min(shareRest, untilSettled));
}

bool LogBacklog::Settled() const {
    return m_sinceAdd.elapsed() >= kSettleMs;
}

void LogBacklog::TrimToWhatStays() {
    const std::string_view stays = LogTailThatStays(m_text, LogView::kMaxLines);
    if (stays.size() < m_text.size()) {
        m_replacesPane = true;
    }
    m_text.erase(0, m_text.size() - stays.size());
    m_trimAt = std::max(kTrimSize, 2 * m_text.size());
}

}  // namespace telvix::app
