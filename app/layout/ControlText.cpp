/*
 * Gives widgets of different classes a single way to set and read their text. Both functions try
 * the same classes in the same order and use the first that matches, so a class added to one needs
 * its counterpart in the other for a text to read back as it was set.
 */
#include "app/layout/ControlText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace telvix::app {

void SetControlText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // Push buttons and check boxes both arrive in the next branch, through their common base
        // class.
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        // Like a classic edit control, a newly set text shows from its first character.
        edit->setCursorPosition(0);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // Takes effect only on an editable combo box; the text need not be one of the list's
        // items.
        list->setEditText(text);
    } else if (auto* pane = qobject_cast<QPlainTextEdit*>(control)) {
        pane->setPlainText(text);
    } else if (control != nullptr) {
        // Casting null gives null, so a null control falls through to this last test and is
        // ignored.
        control->setWindowTitle(text);
    }
}

QString ControlText(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    if (auto* list = qobject_cast<const QComboBox*>(control)) {
        return list->currentText();
    }
    if (auto* pane = qobject_cast<const QPlainTextEdit*>(control)) {
        return pane->toPlainText();
    }
    // A null control reads as an empty string.
    return control != nullptr ? control->windowTitle() : QString();
}

}  // namespace telvix::app
