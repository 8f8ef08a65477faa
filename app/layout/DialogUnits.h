#pragma once

#include <QFont>
#include <QRect>

namespace telvix::app {

struct DialogTemplate;

// Dialog units of a font, the way dialog templates are laid out: a horizontal unit is a
// quarter of the font's average character width (measured over the Latin alphabet), a
// vertical unit an eighth of its height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(double baseWidth, int baseHeight)
        : m_baseWidth(baseWidth), m_baseHeight(baseHeight) {}

    double BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

    // Widens the horizontal unit just enough for `textPixels` to fit in `widthUnits`.
    void WidenToFit(int widthUnits, int textPixels);

    int ToPixelsX(int dialogUnits) const;
    int ToPixelsY(int dialogUnits) const;
    QRect ToPixels(int x, int y, int width, int height) const;

  private:
    double m_baseWidth;
    int m_baseHeight;
};

// The units of `font` for laying out `dialogTemplate`. The average character width stands for
// text of average letters; where a font's letters run wider than that in some caption, the
// horizontal unit grows just enough that no caption is clipped, whatever sans-serif font the
// machine has.
DialogUnits UnitsForTemplate(const QFont& font, const DialogTemplate& dialogTemplate);

}  // namespace telvix::app
