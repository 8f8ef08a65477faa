#include "app/commands/CommandPanel.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <optional>

#include "app/controls/LogView.h"
#include "app/controls/UpDownControl.h"
#include "app/dialog/ControlRegistry.h"
#include "app/layout/ControlText.h"
#include "app/link/TimerDeferral.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"

namespace telvix::app {

void CommandPanel::PaneLog::Append(std::string_view text) {
    m_pane.Append(text);
}

void CommandPanel::PaneLog::AppendColored(std::string_view text, core::Color insertColor,
                                          core::Color afterColor) {
    m_pane.AppendColored(text, insertColor, afterColor);
}

CommandPanel::CommandPanel(const ControlRegistry& controls, serial::TransmitQueue& link,
                           LogView& txLog, const core::TelemetryMonitor& monitor)
    : m_pacer(link, m_clock, TimerDeferral(*this)),
      m_log(txLog),
      m_sender(m_pacer, m_log, m_clock, monitor.Indicators()) {
    ConnectButtons(controls);
    ConnectEntry(controls);
}

void CommandPanel::ConnectButtons(const ControlRegistry& controls) {
    const auto connectButton = [&](int id, auto handler) {
        connect(controls.Get<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    connectButton(core::ids::kWriteProgramButton, [this] { OnWriteProgram(); });
    connectButton(core::ids::kReadProgramButton, [this] { m_sender.OnReadProgram(); });
    connectButton(core::ids::kResetButton, [this] { m_sender.OnResetModule(); });
    connectButton(core::ids::kClearBButton, [this] { m_sender.OnClearB(); });
    connectButton(core::ids::kClearFButton, [this] { m_sender.OnClearF(); });
    connectButton(core::ids::kClearDButton, [this] { m_sender.OnClearD(); });
}

void CommandPanel::ConnectEntry(const ControlRegistry& controls) {
    m_entry = controls.Get<QLineEdit>(core::ids::kProgramEntry);
    connect(m_entry, &QLineEdit::textChanged, this, &CommandPanel::OnProgramChange);
    m_entry->installEventFilter(this);
    connect(controls.Get<UpDownControl>(core::ids::kProgramSpin), &UpDownControl::DeltaPos, this,
            &CommandPanel::OnProgramDeltaPos);
}

// Leaving the field normalises the number, whatever takes the focus, except the field's own
// context menu, which leaves the operator in the field.
bool CommandPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_entry && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        OnProgramKillFocus();
    }
    return QObject::eventFilter(watched, event);
}

void CommandPanel::OnProgramChange() {
    m_program.OnProgramChange(EntryText());
}

void CommandPanel::OnProgramDeltaPos(int delta) {
    SetEntryText(m_program.OnProgramDeltaPos(EntryText(), delta));
}

// The field is painted at once rather than on the next turn of the event loop: Write Program
// queues its frame right after this, and the worker writes it before that turn comes.
void CommandPanel::OnProgramKillFocus() {
    const std::string typed = EntryText();
    const std::string corrected = m_program.OnProgramKillFocus();
    SetEntryText(corrected);
    if (corrected != typed) {
        m_entry->repaint();
        emit ProgramCorrected(QString::fromStdString(corrected));
    }
}

// The button took the focus from the entry before its click, so the field shows the normalised
// number. A click that left the focus in the field (Ctrl+W among them) normalises it here, as
// leaving would, so the frame always carries three digits 1 to 9, and the field and the status
// bar show the corrected number before the frame is queued.
void CommandPanel::OnWriteProgram() {
    std::optional<std::uint32_t> program = core::ParseProgramDigits(EntryText());
    if (!program) {
        OnProgramKillFocus();
        program = core::ParseProgramDigits(EntryText());
    }
    if (program) {
        m_sender.OnWriteProgram(*program);
    }
}

std::string CommandPanel::EntryText() const {
    return m_entry->text().toLatin1().toStdString();
}

void CommandPanel::SetEntryText(const std::string& text) {
    SetControlText(m_entry, QString::fromStdString(text));
}

}  // namespace telvix::app
