#include "app/shell/WindowGuidance.h"

#include <QStatusBar>

#include "app/commands/CommandFeedback.h"
#include "app/dialog/MonitorDialog.h"
#include "app/shell/CommandMenus.h"
#include "app/shell/HelpEntries.h"
#include "app/shell/LogPaneGrowth.h"
#include "app/shell/MainWindow.h"

namespace telvix::app {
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

}  // namespace telvix::app
