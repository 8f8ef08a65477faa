#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <string>
#include <string_view>

namespace telvix::app {

class LogView;

// Receive-log text on its way to its pane. Laying out text is the pane's dearest work, so the
// text is handed over in slices of a few milliseconds, and while text keeps coming only while
// the pane has used no more than a tenth of the thread's time since the last slice: a flood
// never holds the thread for long. Once text has stopped coming for a moment (the flood ended)
// the slices follow one another at once, so the log catches up right away. Text the pane would
// drop at once under its line limit is dropped here already and never laid out, so the backlog
// stays bounded however long a flood lasts.
class LogBacklog {
  public:
    explicit LogBacklog(LogView& pane);

    void Add(std::string_view text);
    bool Empty() const { return m_text.empty(); }
    // Forgets what the pane has not shown yet.
    void Drop();
    // Hands text to the pane for about one slice of time, or all of it.
    enum class Amount { Slice, All };
    void Feed(Amount amount);
    // Milliseconds until the pane may take the next slice.
    qint64 MsUntilDue() const;
    // No text came for kSettleMs: the slices need no pause between them.
    bool Settled() const;
    static constexpr qint64 kSettleMs = 50;

  private:
    void TrimToWhatStays();

    LogView& m_pane;
    std::string m_text;
    // The length of the pane's line that m_text continues.
    int m_column = 0;
    std::size_t m_trimAt;
    // The backlog holds more lines than the pane keeps: none of the pane's lines will stay.
    bool m_replacesPane = false;
    qint64 m_lastFeedMs = 0;
    QElapsedTimer m_sinceFeed;
    QElapsedTimer m_sinceAdd;
};

}  // namespace telvix::app
