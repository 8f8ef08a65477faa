/*
 * Builds menu entries that act by clicking the dialog area's own buttons. Each entry is a row of
 * button identifier, text and shortcut, which AddEntry turns into an action wired to the button.
 * Start/Stop joins the window's existing Connection menu, while the rest fill a new Module menu.
 */
#include "app/shell/CommandMenus.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/dialog/MonitorDialog.h"
#include "app/shell/HideEmptyMenu.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"

namespace telvix::app {
namespace {

struct CommandEntry {
    int buttonId;
    const char* text;
    QKeyCombination shortcut;
};

constexpr CommandEntry kStartStop{core::ids::kStartStopButton, "&Start/Stop", Qt::Key_F5};

const CommandEntry kModuleCommands[] = {
    {core::ids::kReadProgramButton, "&Read Program", Qt::CTRL | Qt::Key_R},
    {core::ids::kWriteProgramButton, "&Write Program", Qt::CTRL | Qt::Key_W},
    {core::ids::kResetButton, "R&eset Module", Qt::CTRL | Qt::SHIFT | Qt::Key_R},
    {core::ids::kClearBButton, "Clear &B", Qt::CTRL | Qt::SHIFT | Qt::Key_B},
    {core::ids::kClearFButton, "Clear &F", Qt::CTRL | Qt::SHIFT | Qt::Key_F},
    {core::ids::kClearDButton, "Clear &D", Qt::CTRL | Qt::SHIFT | Qt::Key_D},
};

void AddEntry(QMenu& menu, MainWindow& window, const CommandEntry& entry) {
    auto* button = window.Dialog().Controls().Get<QAbstractButton>(entry.buttonId);
    QAction* action = menu.addAction(QString::fromLatin1(entry.text));
    action->setShortcut(QKeySequence(entry.shortcut));
    // Window-wide, so a shortcut works whichever control of the dialog area has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // click() does nothing on a disabled button, so the action needs no enabled state of its own.
    // The button is also the connection's context: once it is destroyed, the lambda no longer
    // runs.
    QObject::connect(action, &QAction::triggered, button, [button] { button->click(); });
}

}  // namespace

QMenu& AddCommandMenus(MainWindow& window) {
    AddEntry(window.ConnectionMenu(), window, kStartStop);
    auto* module = new QMenu(QStringLiteral("&Module"), &window);
    // The menu is still empty and is hidden here; the first entry added below makes it visible.
    new HideEmptyMenu(*module);
    window.menuBar()->insertMenu(window.ViewMenu().menuAction(), module);
    for (const CommandEntry& entry : kModuleCommands) {
        AddEntry(*module, window, entry);
    }
    return *module;
}

}  // namespace telvix::app
