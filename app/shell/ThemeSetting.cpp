/*
 * Offers the themes as a group of checkable menu entries and sets the application's palette to
 * match the chosen one. At start-up the stored word is turned into a theme, its entry is checked
 * and its palette applied; a later choice goes through Choose, which stores the word and applies
 * the palette at once.
 */
#include "app/shell/ThemeSetting.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QStyle>

#include "app/shell/AppSettings.h"

namespace telvix::app {
namespace {

struct ThemeEntry {
    Theme theme;
    const char* text;
    const char* value;  // in the settings file
};

// Choose indexes this table with the enum's value, so the rows must stay in the order of Theme:
// Dark is 2 and finds the third row.
constexpr ThemeEntry kThemes[] = {
    {Theme::System, "Follow the &System", "system"},
    {Theme::Light, "&Light", "light"},
    {Theme::Dark, "&Dark", "dark"},
};

Theme StoredTheme() {
    const QString value = AppSettingsFile().value(ThemeSetting::kKey).toString();
    for (const ThemeEntry& entry : kThemes) {
        if (value == QLatin1String(entry.value)) {
            return entry.theme;
        }
    }
    // Reached when nothing is stored or the stored word matches no row, for instance after the
    // file was edited by hand.
    return Theme::System;
}

}  // namespace

QPalette DarkThemePalette() {
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabledText(160, 160, 160);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. They apply to the active, inactive and disabled groups alike, so disabled
    // colours have to be set separately below.
    QPalette dark(text, window, window.lighter(150), window.darker(150), window.darker(120), text,
                  QColor(255, 96, 96), base, window);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabledText);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Link, QColor(110, 170, 240));
    dark.setColor(QPalette::LinkVisited, QColor(170, 140, 240));
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, disabledText);
    }
    // Must come after the general Highlight above: setColor without a group sets all the groups
    // and would overwrite this one.
    dark.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(130));
    return dark;
}

// An application palette without roles of its own is the desktop's again.
void ApplyTheme(Theme theme) {
    switch (theme) {
        case Theme::System:
            QApplication::setPalette(QPalette());
            break;
        case Theme::Light:
            QApplication::setPalette(QApplication::style()->standardPalette());
            break;
        case Theme::Dark:
            QApplication::setPalette(DarkThemePalette());
            break;
    }
}

// The desktop's palette is left alone at start-up unless another theme was chosen.
ThemeSetting::ThemeSetting(QWidget& window)
    : QObject(&window), m_menu(new QMenu(QStringLiteral("&Theme"), &window)) {
    // An action group is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(this);
    for (const ThemeEntry& entry : kThemes) {
        QAction* action = m_menu->addAction(QString::fromLatin1(entry.text));
        action->setCheckable(true);
        group->addAction(action);
        // triggered, unlike toggled, is not emitted by setChecked, so checking the stored entry
        // below neither writes the settings nor applies a palette.
        connect(action, &QAction::triggered, this, [this, theme = entry.theme] { Choose(theme); });
        m_entries[static_cast<std::size_t>(entry.theme)] = action;
    }
    m_current = StoredTheme();
    Entry(m_current).setChecked(true);
    if (m_current != Theme::System) {
        ApplyTheme(m_current);
    }
}

void ThemeSetting::Choose(Theme theme) {
    m_current = theme;
    AppSettingsFile().setValue(kKey, QLatin1String(kThemes[static_cast<std::size_t>(theme)].value));
    ApplyTheme(theme);
}

}  // namespace telvix::app
