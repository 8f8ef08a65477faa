// The window on the desktop's light and dark palettes: value fields keep the meaning of their
// backgrounds (white valid, red malformed, grey inactive) with readable text on either, and the
// receive log's text follows the palette instead of staying black.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "app/controls/ColorEdit.h"
#include "app/controls/LogView.h"
#include "core/display/ControlIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ColourContrast.h"
#include "tests/window-support/DarkPalette.h"

namespace telvix::app {
namespace {

using test::Contrast;

enum class Theme { Light, Dark };

class ThemeTest : public ::testing::TestWithParam<Theme> {
  protected:
    ThemeTest() : dialog(test::NoPorts()) {
        if (GetParam() == Theme::Dark) {
            dialog.setPalette(test::DarkPalette());
        }
        dialog.show();
    }

    const ColorEdit& Field(int id) const {
        return *qobject_cast<const ColorEdit*>(dialog.Control(id));
    }
    QColor Ground(int id) const { return Field(id).palette().color(QPalette::Base); }
    QColor Ink(int id) const { return Field(id).palette().color(QPalette::Text); }

    MonitorDialog dialog;
};

TEST_P(ThemeTest, ValueFieldsKeepTheirMeaningWithReadableText) {
    // A malformed speed, a valid temperature; the harvest fields stay inactive.
    test::FeedFrame(dialog, "S000000 J04A I+021 ");
    const struct {
        int id;
        QColor ground;
    } fields[] = {
        {core::ids::kSpeed, Qt::red},
        {core::ids::kTemperature, Qt::white},
        {core::ids::kGrainAmount, QColor(0xC8, 0xC8, 0xC8)},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(Ground(field.id), field.ground) << field.id;
        EXPECT_GE(Contrast(Ink(field.id), Ground(field.id)), 4.5) << field.id;
        // As drawn: the field's middle row holds its ground colour.
        const QImage drawn = test::Grab(const_cast<ColorEdit&>(Field(field.id)));
        EXPECT_EQ(drawn.pixelColor(drawn.width() - 4, drawn.height() / 2), field.ground)
            << field.id;
    }
}

TEST_P(ThemeTest, ReceiveLogTextIsReadableOnThePalette) {
    test::FeedFrame(dialog, "S000000 J045 I+021 H0850 ");
    LogView& log = dialog.RxLog();
    const QColor ground = log.palette().color(QPalette::Base);
    const QImage drawn = test::Grab(*log.viewport());
    // The text's pixels: those far from the ground; at least some must stand out clearly.
    const int strong = test::CountPixels(
        drawn, drawn.rect(), [&](const QColor& pixel) { return Contrast(pixel, ground) >= 4.5; });
    EXPECT_GT(strong, 30);
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest, ::testing::Values(Theme::Light, Theme::Dark),
                         [](const auto& info) {
                             return info.param == Theme::Light ? "Light" : "Dark";
                         });

}  // namespace
}  // namespace telvix::app
