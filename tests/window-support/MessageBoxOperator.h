#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace telvix::test {

// Plays the operator in front of message boxes: every box that comes up is noted and, unless
// told otherwise, dismissed with its OK button, the way a person would.
class MessageBoxOperator {
  public:
    MessageBoxOperator() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(2);
    }

    // Boxes from now on go to `action` instead of being dismissed.
    void OnShown(std::function<void(QMessageBox&)> action) { m_action = std::move(action); }
    static QMessageBox* OpenBox() {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    }

    // The texts of the boxes seen, first lines only.
    const std::vector<std::string>& Seen() const { return m_seen; }

  private:
    void Look() {
        QMessageBox* box = OpenBox();
        if (box == nullptr || box == m_current) {
            return;
        }
        m_current = box;
        m_seen.push_back(box->text().section('\n', 0, 0).toStdString());
        if (m_action) {
            m_action(*box);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    }

    QTimer m_poll;
    // Boxes live on the stack, so a new one may have the address of the last one.
    QPointer<QMessageBox> m_current;
    std::function<void(QMessageBox&)> m_action;
    std::vector<std::string> m_seen;
};

}  // namespace telvix::test
