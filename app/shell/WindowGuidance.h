#pragma once

namespace telvix::app {

class MainWindow;

// What helps the operator find their way around the window: menu entries with shortcuts for
// the commands, the Help menu, the command feedback in the status bar, and a dialog area that
// gives extra space to the receive log.
void AddWindowGuidance(MainWindow& window);

}  // namespace telvix::app
