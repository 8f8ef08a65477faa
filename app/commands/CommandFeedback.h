#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace telvix::app {

class ControlRegistry;

// Tells the operator what became of a command button press, for the status bar: a command
// pressed while the link is stopped goes nowhere ("Not connected: press Start first"), a
// Read Program that gets no answer within a second says so, and a program number the entry
// corrected says what Write Program sends ("Program number corrected to 111 (each digit is 1
// to 9)"). Only Read Program's answer is
// known; the other commands have none to wait for. The commands themselves are unchanged.
class CommandFeedback : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kNotConnected = "Not connected: press Start first";
    static constexpr const char* kNoReadProgramReply = "No reply from the module to Read Program";
    static constexpr std::chrono::milliseconds kReplyTime{1000};

    // `connected` tells whether a command would reach the module now.
    CommandFeedback(const ControlRegistry& controls, std::function<bool()> connected);

    // The module answered Read Program (its digits reached the read-back field).
    void OnReadProgramReply();
    // The program number entry now shows `program` instead of what was typed.
    void OnProgramCorrected(const QString& program);
    static QString ProgramCorrectedText(const QString& program);
    bool AwaitingReply() const { return m_replyTimer.isActive(); }

  signals:
    void Status(const QString& text);

  private:
    void OnCommand(bool isReadProgram);

    std::function<bool()> m_connected;
    QTimer m_replyTimer;
};

}  // namespace telvix::app
