#include "shell/WindowGuidance.h"

#include <QStatusBar>

#include "CommandFeedback.h"
#include "MonitorDialog.h"
#include "shell/CommandMenus.h"
#include "shell/HelpEntries.h"
#include "shell/LogPaneGrowth.h"
#include "shell/MainWindow.h"

namespace telvix {
namespace {

// Long enough to be read, short enough not to linger past the next thing the operator does.
constexpr int kStatusMessageMs = 8000;

}  // namespace

void AddWindowGuidance(MainWindow& window) {
    AddCommandMenus(window);
    AddHelpEntries(window);
    QStatusBar* status = window.statusBar();
    // Painted at once: a message about a command is seen before the command goes out.
    QObject::connect(&window.Dialog().Feedback(), &CommandFeedback::Status, status,
                     [status](const QString& text) {
                         status->showMessage(text, kStatusMessageMs);
                         status->repaint();
                     });
    new LogPaneGrowth(window.Dialog());
}

}  // namespace telvix
