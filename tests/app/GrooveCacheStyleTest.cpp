// The scroll bars' style copies their grooves from pixmaps: every bar must look exactly as the
// base style draws it, and a groove must be drawn anew whenever what it shows changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyleFactory>
#include <functional>
#include <memory>

#include "app/controls/GrooveCacheStyle.h"
#include "tests/window-support/DarkPalette.h"

namespace telvix::app {
namespace {

std::unique_ptr<QStyle> Fusion() {
    return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

QImage Picture(QScrollBar& bar, QStyle& style) {
    bar.setStyle(&style);
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QPalette ButtonPalette(const QColor& button) {
    QPalette palette;
    palette.setColor(QPalette::Button, button);
    return palette;
}

struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int value;
    QPalette palette;
    bool enabled;
};

class GrooveCacheStyleLook : public ::testing::TestWithParam<BarCase> {};

TEST_P(GrooveCacheStyleLook, DrawsTheBarAsTheBaseStyleDoes) {
    const BarCase& shape = GetParam();
    QScrollBar bar(shape.orientation);
    bar.resize(shape.size);
    bar.setRange(0, shape.maximum);
    bar.setPageStep(20);
    bar.setValue(shape.value);
    bar.setPalette(shape.palette);
    bar.setEnabled(shape.enabled);
    const std::unique_ptr<QStyle> reference = Fusion();
    GrooveCacheStyle cached(Fusion().release());

    const QImage expected = Picture(bar, *reference);
    EXPECT_EQ(Picture(bar, cached), expected);
    // The second picture comes from the kept groove.
    EXPECT_EQ(Picture(bar, cached), expected);
    EXPECT_EQ(cached.GroovesDrawn(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, GrooveCacheStyleLook,
    ::testing::Values(
        // A log pane's bar with a long handle (few lines), a short one, and at its ends.
        BarCase{"TallFewLines", Qt::Vertical, {17, 400}, 10, 10, QPalette(), true},
        BarCase{"TallManyLines", Qt::Vertical, {17, 400}, 5000, 2500, QPalette(), true},
        BarCase{"AtTheTop", Qt::Vertical, {17, 300}, 5000, 0, QPalette(), true},
        BarCase{"Wide", Qt::Horizontal, {500, 17}, 300, 299, QPalette(), true},
        BarCase{"Dark", Qt::Vertical, {17, 300}, 100, 50, test::DarkPalette(), true},
        BarCase{"ColouredButton", Qt::Vertical, {17, 300}, 100, 50, ButtonPalette(Qt::cyan), true},
        BarCase{"Disabled", Qt::Vertical, {17, 300}, 100, 50, QPalette(), false}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// One bar through the changes a window goes through: each change that alters the groove draws
// it anew (a kept groove would show the old size or colours), the handle moving does not.
TEST(GrooveCacheStyle, DrawsTheGrooveAnewWhenWhatItShowsChanges) {
    QScrollBar bar(Qt::Vertical);
    bar.resize(17, 300);
    bar.setRange(0, 1000);
    bar.setPageStep(20);
    const std::unique_ptr<QStyle> reference = Fusion();
    GrooveCacheStyle cached(Fusion().release());
    ASSERT_EQ(Picture(bar, cached), Picture(bar, *reference));

    const struct {
        const char* change;
        std::function<void()> apply;
        bool drawsAnew;
    } steps[] = {
        {"the handle moves", [&bar] { bar.setValue(700); }, false},
        {"the range grows", [&bar] { bar.setMaximum(4000); }, false},
        {"the pane grows taller", [&bar] { bar.resize(17, 420); }, true},
        {"the palette turns dark", [&bar] { bar.setPalette(test::DarkPalette()); }, true},
        {"the button colour changes", [&bar] { bar.setPalette(ButtonPalette(Qt::yellow)); }, true},
        {"the bar is disabled", [&bar] { bar.setEnabled(false); }, true},
        {"the pane shrinks", [&bar] { bar.resize(17, 250); }, true},
        {"the handle moves again", [&bar] { bar.setValue(0); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        const int drawnBefore = cached.GroovesDrawn();
        step.apply();
        EXPECT_EQ(Picture(bar, cached), Picture(bar, *reference));
        EXPECT_EQ(cached.GroovesDrawn(), drawnBefore + (step.drawsAnew ? 1 : 0));
    }
}

}  // namespace
}  // namespace telvix::app
