#pragma once

#include <QPlainTextEdit>
#include <string_view>

#include "core/display/Colors.h"

namespace telvix::app {

// A log pane. Appends always go to the end of the text, wherever the operator left the caret,
// and cannot be undone. The pane keeps the newest kMaxLines lines: a pane that runs for days at
// full rate drops its oldest lines instead of growing without bound. An appended line longer
// than kMaxLineChars continues on the next line: no frame comes near it, but a line noise
// fills with chance replies would otherwise grow without end, and the pane lays out its last
// line again on every append.
class LogView : public QPlainTextEdit {
    Q_OBJECT

  public:
    static constexpr int kMaxLines = 5000;
    static constexpr int kMaxLineChars = 512;

    explicit LogView(QWidget* parent = nullptr);

    // Plain black text at the end; the caret ends behind it. Of a text longer than the pane
    // keeps, only the lines that stay are laid out.
    void Append(std::string_view latin1Text);
    // Characters in the pane's last line.
    int LastLineLength() const;
    // Inserts at the caret in `insertColor`; text typed or inserted there afterwards comes
    // out in `afterColor`. Callers that want it at the end move the caret there first.
    void AppendColored(std::string_view latin1Text, core::Color insertColor,
                       core::Color afterColor);
    void MoveCaretToEnd();
    void Clear();
};

}  // namespace telvix::app
