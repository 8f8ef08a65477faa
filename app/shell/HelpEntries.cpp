/*
 * Fills the Help menu with an entry for the indicator legend, a window created on demand, and one
 * for the dialog area's about box.
 */
#include "app/shell/HelpEntries.h"

#include <QAction>
#include <QMenu>

#include "app/dialog/AppText.h"
#include "app/dialog/MonitorDialog.h"
#include "app/indicators/IndicatorLegend.h"
#include "app/shell/MainWindow.h"

namespace telvix::app {
namespace {

// One legend a window; asking again brings it to the front.
void ShowLegend(MainWindow& window) {
    auto* legend = window.findChild<IndicatorLegend*>();
    if (legend == nullptr) {
        legend = new IndicatorLegend(&window);
        // Closing deletes the legend, so a later findChild returns null and a new one is made;
        // while it is open, the same one is found again.
        legend->setAttribute(Qt::WA_DeleteOnClose);
    }
    legend->show();
    legend->raise();
    legend->activateWindow();
}

}  // namespace

void AddHelpEntries(MainWindow& window) {
    QMenu& help = window.HelpMenu();
    help.addAction(QStringLiteral("Indicator &Legend"), &window, [&window] { ShowLegend(window); });
    help.addSeparator();
    help.addAction(QString::fromLatin1(text::kAboutEntry), &window.Dialog(),
                   &MonitorDialog::ShowAboutBox);
}

}  // namespace telvix::app
