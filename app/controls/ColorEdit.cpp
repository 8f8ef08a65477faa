#include "app/controls/ColorEdit.h"

#include <QPalette>

namespace telvix::app {

QColor ToQColor(core::Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

core::Color FromQColor(const QColor& color) {
    return static_cast<core::Color>(color.red()) | (static_cast<core::Color>(color.green()) << 8) |
           (static_cast<core::Color>(color.blue()) << 16);
}

ColorEdit::ColorEdit(QWidget* parent) : QLineEdit(parent) {}

// An unchanged colour keeps the palette: a new palette repaints and restyles the field.
void ColorEdit::SetBackColor(core::Color color) {
    if (m_crBack == color) {
        return;
    }
    m_crBack = color;
    ApplyColors();
}

void ColorEdit::SetTextColor(core::Color color) {
    m_crText = color;
    if (m_crBack) {
        ApplyColors();
    }
}

// The colours only take effect together with a background: without one the field stays in the
// system's palette, text colour included.
void ColorEdit::ApplyColors() {
    QPalette colors = palette();
    const QColor back = ToQColor(*m_crBack);
    const QColor text = ToQColor(m_crText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, back);
        colors.setColor(group, QPalette::Window, back);
        colors.setColor(group, QPalette::Text, text);
    }
    setPalette(colors);
    update();
}

}  // namespace telvix::app
