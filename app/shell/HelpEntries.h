#pragma once

namespace telvix::app {

class MainWindow;

// The Help menu: "Indicator Legend" (a window of its own, left open beside the main window)
// and "About Telvix...", the about box that the dialog area's context menu also shows.
void AddHelpEntries(MainWindow& window);

}  // namespace telvix::app
