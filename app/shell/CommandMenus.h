#pragma once

class QMenu;

namespace telvix::app {

class MainWindow;

// Menu entries with shortcuts for everything the dialog area's buttons do, so that the window
// can be worked from the keyboard (Alt and the menus' mnemonics, or the shortcuts) while the
// dialog area keeps its own keyboard rules. Each entry clicks its button: the keyboard takes
// the mouse's path, feedback and checks included.
//   Connection: Start/Stop F5
//   Module:     Read Program Ctrl+R, Write Program Ctrl+W, Reset Module Ctrl+Shift+R,
//               Clear B Ctrl+Shift+B, Clear F Ctrl+Shift+F, Clear D Ctrl+Shift+D
// Returns the Module menu, which sits before the View menu.
QMenu& AddCommandMenus(MainWindow& window);

}  // namespace telvix::app
