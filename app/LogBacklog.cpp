#include "LogBacklog.h"

#include <algorithm>

#include "controls/LogLines.h"
#include "controls/LogView.h"

namespace telvix {
namespace {

// The backlog is cut down to what the pane would keep once it grows past this size, or past
// twice what the last cut left, whichever is more, so cutting stays rare.
constexpr std::size_t kTrimSize = 1 << 20;
// One slice: pieces of this many characters until this much time has passed.
constexpr std::size_t kPieceChars = 4096;
constexpr qint64 kSliceMs = 8;
// The pane takes at most one part in this many of the thread's time while text keeps coming.
constexpr qint64 kTimeShareDivisor = 10;

}  // namespace

LogBacklog::LogBacklog(LogView& pane) : m_pane(pane), m_trimAt(kTrimSize) {
    m_sinceFeed.start();
}

// Long lines are broken here as the pane would break them, so that the line limit bounds the
// backlog too.
void LogBacklog::Add(std::string_view text) {
    if (m_text.empty()) {
        m_column = m_pane.LastLineLength();
    }
    m_text += BreakLongLines(text, m_column, LogView::kMaxLineChars);
    if (m_text.size() > m_trimAt) {
        TrimToWhatStays();
    }
}

void LogBacklog::Drop() {
    m_text.clear();
    m_trimAt = kTrimSize;
}

void LogBacklog::Feed(Amount amount) {
    QElapsedTimer cost;
    cost.start();
    std::size_t fed = 0;
    while (fed < m_text.size() && (amount == Amount::All || cost.elapsed() < kSliceMs)) {
        const std::size_t end = LogPieceEnd(m_text, fed, kPieceChars);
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
    const qint64 rest = m_lastFeedMs * (kTimeShareDivisor - 1);
    return std::max<qint64>(0, rest - m_sinceFeed.elapsed());
}

void LogBacklog::TrimToWhatStays() {
    m_text = LogTailThatStays(m_text, LogView::kMaxLines);
    m_trimAt = std::max(kTrimSize, 2 * m_text.size());
}

}  // namespace telvix
