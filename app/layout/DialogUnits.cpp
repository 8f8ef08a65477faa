/*
 * Converts template coordinates to pixels for a given font. UnitsForTemplate starts from the
 * font's own averages and lets each caption push the horizontal unit up, so it must finish before
 * any coordinate is converted, or parts of the dialog would be scaled differently. The vertical
 * unit never changes.
 */
#include "app/layout/DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "app/layout/DialogTemplate.h"

namespace telvix::app {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Leaves out the terminating null, which gives 52 letters.
constexpr int kAlphabetLength = sizeof(kAlphabet) - 1;
constexpr int kUnitsPerCharWidth = 4;
constexpr int kUnitsPerCharHeight = 8;

int AverageCharWidth(const QFontMetrics& metrics) {
    const int alphabetWidth = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    // An alphabet 320 pixels wide gives 320 / 52 = 6.15, rounded to 6.
    return static_cast<int>(std::lround(static_cast<double>(alphabetWidth) / kAlphabetLength));
}

// Captions are drawn without padding, so their rectangles are exactly the room their text has.
bool IsCaption(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::CentredLabel ||
           kind == ControlKind::LeftLabel;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
    : m_baseWidth(AverageCharWidth(QFontMetrics(font))),
      m_baseHeight(QFontMetrics(font).height()) {}

void DialogUnits::WidenToFit(int widthUnits, int textPixels) {
    if (widthUnits > 0) {
        const double needed = static_cast<double>(textPixels) * kUnitsPerCharWidth / widthUnits;
        // The unit only grows, so the order of calls does not matter. A text of 150 pixels in 95
        // units needs 150 * 4 / 95 = 6.32, which raises a base of 6; the fraction is kept to avoid
        // widening more than needed.
        m_baseWidth = std::max(m_baseWidth, needed);
    }
}

int DialogUnits::ToPixelsX(int dialogUnits) const {
    return static_cast<int>(std::lround(dialogUnits * m_baseWidth / kUnitsPerCharWidth));
}

int DialogUnits::ToPixelsY(int dialogUnits) const {
    return static_cast<int>(
        std::lround(static_cast<double>(dialogUnits) * m_baseHeight / kUnitsPerCharHeight));
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    // Position and size are rounded separately: with a base width of 6, x 15 and width 15 each
    // become 23, while x 30 alone becomes 45, so adjoining edges can differ by a pixel.
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

DialogUnits UnitsForTemplate(const QFont& font, const DialogTemplate& dialogTemplate) {
    DialogUnits units(font);
    const QFontMetrics metrics(font);
    for (const ControlLayout& layout : dialogTemplate.controls) {
        if (IsCaption(layout.kind)) {
            units.WidenToFit(layout.width,
                             metrics.horizontalAdvance(QString::fromLatin1(layout.text)));
        }
    }
    return units;
}

}  // namespace telvix::app
