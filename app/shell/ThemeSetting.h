#pragma once

#include <QObject>
#include <QPalette>
#include <array>

class QAction;
class QMenu;
class QWidget;

namespace telvix::app {

enum class Theme { System, Light, Dark };

// The palette of the Dark theme: light text on dark grounds, with disabled text (the locked port
// list, the inactive harvest labels) still readable, 4.5:1 against its grounds.
QPalette DarkThemePalette();
// Gives every window of the program the theme's palette: for System the desktop's own, for
// Light the light palette of the window's style whatever the desktop's.
void ApplyTheme(Theme theme);

// View -> Theme: Follow the System, Light or Dark. The choice applies at once, is remembered in
// the settings file (view/theme: system, light or dark) and applies again at the next start.
class ThemeSetting : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kKey = "view/theme";

    // The submenu is `window`'s; it is for the owner to put it into a menu.
    explicit ThemeSetting(QWidget& window);

    QMenu& Menu() const { return *m_menu; }
    QAction& Entry(Theme theme) const { return *m_entries[static_cast<std::size_t>(theme)]; }
    Theme Current() const { return m_current; }

  private:
    void Choose(Theme theme);

    QMenu* m_menu = nullptr;
    std::array<QAction*, 3> m_entries{};
    Theme m_current = Theme::System;
};

}  // namespace telvix::app
