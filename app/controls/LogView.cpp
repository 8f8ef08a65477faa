#include "app/controls/LogView.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <string>

#include "app/controls/ColorEdit.h"
#include "app/controls/LogLines.h"

namespace telvix::app {
namespace {

// Black is the pane's ordinary text colour: it is left to the palette, so the text stays
// readable on a dark one. Other colours mark text and are kept as they are.
QTextCharFormat ColorFormat(core::Color color) {
    QTextCharFormat format;
    if (color == core::kBlack) {
        format.clearForeground();
    } else {
        format.setForeground(ToQColor(color));
    }
    return format;
}

QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The block limit trims the oldest lines in constant time per append; it also switches
    // the document's undo history off, so no append can be undone.
    setMaximumBlockCount(kMaxLines);
    setUndoRedoEnabled(false);
}

void LogView::MoveCaretToEnd() {
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
}

void LogView::Append(std::string_view latin1Text) {
    MoveCaretToEnd();
    QTextCursor caret = textCursor();
    int column = LastLineLength();
    const std::string broken = BreakLongLines(latin1Text, column, kMaxLineChars);
    caret.insertText(FromLatin1(LogTailThatStays(broken, kMaxLines)), ColorFormat(core::kBlack));
    setTextCursor(caret);
}

int LogView::LastLineLength() const {
    return document()->lastBlock().length() - 1;
}

void LogView::AppendColored(std::string_view latin1Text, core::Color insertColor,
                            core::Color afterColor) {
    QTextCursor caret = textCursor();
    caret.insertText(FromLatin1(latin1Text), ColorFormat(insertColor));
    setTextCursor(caret);
    setCurrentCharFormat(ColorFormat(afterColor));
}

void LogView::Clear() {
    clear();
}

}  // namespace telvix::app
