#pragma once

#include <QLineEdit>
#include <optional>

#include "core/display/Colors.h"

namespace telvix::app {

// A value field whose background the program chooses (white, red for a malformed value, grey
// for a switched-off group) with black text. Until the first SetBackColor it keeps the
// system's colours, as the program entry field does for its whole life.
class ColorEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit ColorEdit(QWidget* parent = nullptr);

    void SetBackColor(core::Color color);
    void SetTextColor(core::Color color);
    // The background set last, none while the field still shows the system's colours.
    std::optional<core::Color> BackColor() const { return m_crBack; }

  private:
    void ApplyColors();

    core::Color m_crText = core::kBlack;
    std::optional<core::Color> m_crBack;
};

// 0x00BBGGRR word to QColor and back.
QColor ToQColor(core::Color color);
core::Color FromQColor(const QColor& color);

}  // namespace telvix::app
