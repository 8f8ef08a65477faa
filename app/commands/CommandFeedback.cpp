/*
 * Turns command clicks and notices from outside into Status texts; nothing here sends a command.
 * Each connected button leads to OnCommand, which reports a stopped link or, for Read Program,
 * starts a one-shot timer. Unless OnReadProgramReply stops that timer first, its timeout emits the
 * no-reply text.
 */
#include "app/commands/CommandFeedback.h"

#include <QAbstractButton>

#include "app/dialog/ControlRegistry.h"
#include "core/display/ControlIds.h"

namespace telvix::app {

CommandFeedback::CommandFeedback(const ControlRegistry& controls, std::function<bool()> connected)
    : m_connected(std::move(connected)) {
    m_replyTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the second is over.
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    m_replyTimer.setInterval(kReplyTime);
    connect(&m_replyTimer, &QTimer::timeout, this,
            [this] { emit Status(QString::fromLatin1(kNoReadProgramReply)); });
    for (const int id :
         {core::ids::kWriteProgramButton, core::ids::kReadProgramButton, core::ids::kResetButton,
          core::ids::kClearBButton, core::ids::kClearFButton, core::ids::kClearDButton}) {
        // The id is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(controls.Get<QAbstractButton>(id), &QAbstractButton::clicked, this,
                [this, id] { OnCommand(id == core::ids::kReadProgramButton); });
    }
}

void CommandFeedback::OnReadProgramReply() {
    // Stopping an idle timer does nothing, so a reply after the timeout leaves the emitted text
    // standing.
    m_replyTimer.stop();
}

void CommandFeedback::OnProgramCorrected(const QString& program) {
    emit Status(ProgramCorrectedText(program));
}

QString CommandFeedback::ProgramCorrectedText(const QString& program) {
    return QStringLiteral("Program number corrected to %1 (each digit is 1 to 9)").arg(program);
}

// A second Read Program restarts the wait: the module answers each one.
void CommandFeedback::OnCommand(bool isReadProgram) {
    // Asked anew at each click; a refused press starts no wait and leaves one already running
    // alone.
    if (!m_connected()) {
        emit Status(QString::fromLatin1(kNotConnected));
        return;
    }
    if (isReadProgram) {
        m_replyTimer.start();
    }
}

}  // namespace telvix::app
