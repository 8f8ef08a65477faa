#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "core/protocol/CommandSender.h"
#include "core/protocol/MonotonicClock.h"
#include "core/protocol/ProgramNumber.h"
#include "core/protocol/TransmitLog.h"
#include "serial/link/TransmitQueue.h"
#include "serial/link/WakeUpPacer.h"

class QLineEdit;

namespace telvix::core {
class TelemetryMonitor;
}  // namespace telvix::core

namespace telvix::app {

class ControlRegistry;
class LogView;

// The module commands of the window: the six command buttons, the program number entry 1052
// and its up-down control 1053. Commands go to the link's transmit queue through the command
// sender, which also decides about the wake-up byte and the transmit log, and the wake-up pacer,
// which keeps the wake-up pause on the wire.
class CommandPanel : public QObject {
    Q_OBJECT

  public:
    // Connects to the controls at once, so the entry's first text is read as it is set.
    CommandPanel(const ControlRegistry& controls, serial::TransmitQueue& link, LogView& txLog,
                 const core::TelemetryMonitor& monitor);

    // Follows the "Show Log" box.
    void SetShowLog(bool show) { m_sender.SetShowLog(show); }
    // The program number Write Program would send now.
    std::uint32_t Program() const { return m_program.Value(); }

  signals:
    // The entry's number was corrected to the rule (three digits, each 1 to 9), on leaving the
    // field or by Write Program; the field already shows `program`.
    void ProgramCorrected(const QString& program);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class PaneLog : public core::TransmitLog {
      public:
        explicit PaneLog(LogView& pane) : m_pane(pane) {}
        void Append(std::string_view text) override;
        void AppendColored(std::string_view text, core::Color insertColor,
                           core::Color afterColor) override;

      private:
        LogView& m_pane;
    };

    void ConnectButtons(const ControlRegistry& controls);
    void ConnectEntry(const ControlRegistry& controls);
    void OnProgramChange();
    void OnProgramDeltaPos(int delta);
    void OnProgramKillFocus();
    void OnWriteProgram();
    std::string EntryText() const;
    void SetEntryText(const std::string& text);

    QLineEdit* m_entry = nullptr;
    core::SteadyClock m_clock;
    serial::WakeUpPacer m_pacer;
    PaneLog m_log;
    core::CommandSender m_sender;
    core::ProgramNumber m_program;
};

}  // namespace telvix::app
