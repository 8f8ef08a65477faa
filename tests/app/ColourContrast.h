/*
 * Weighs a colour's linearised red, green and blue into a luminance from 0 to 1, and compares two
 * colours by their luminances.
 */
#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

namespace telvix::test {

// Relative luminance and contrast ratio as accessibility guidelines define them.
inline double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}
// The order of the colours does not matter: black and white give 1.05 / 0.05 = 21, equal colours
// 1.
inline double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace telvix::test
