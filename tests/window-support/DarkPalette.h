/*
 * Builds a palette from fixed colours, so the result doesn't depend on the desktop's theme; roles
 * not set here keep what a default-constructed QPalette holds.
 */
#pragma once

#include <QColor>
#include <QPalette>

namespace telvix::test {

// A dark desktop palette, as a dark theme hands the window: light text on dark ground.
inline QPalette DarkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabledText(127, 127, 127);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::PlaceholderText, disabledText);
    // The calls above name no colour group and so set the role in all three, disabled included.
    // This loop must therefore come after them, or disabled text would end up at 230 like the
    // rest.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, disabledText);
    }
    return dark;
}

}  // namespace telvix::test
