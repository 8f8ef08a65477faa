// View -> Theme: each theme gives every window its palette and is remembered in the settings.
// On the Dark theme the locked port list's text, the inactive harvest labels and the unlit
// lamps stand out from their grounds; on the Light one the indicators keep their artwork's
// colours (unlit lamps grey, unlit LEDs red).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/controls/PortListBox.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ThemeSetting.h"
#include "app/trends/TrendsFeature.h"
#include "core/display/ControlIds.h"
#include "core/display/IndicatorTable.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ColourContrast.h"

namespace telvix::app {
namespace {

using test::Contrast;
using test::Luminance;

class ThemeSettingTest : public ::testing::Test {
  protected:
    static constexpr int kCorner = 4;

    ThemeSettingTest() : desktop(QApplication::palette()) {}
    // The next test finds the desktop's palette and no stored theme.
    ~ThemeSettingTest() override {
        ApplyTheme(Theme::System);
        AppSettingsFile().remove(ThemeSetting::kKey);
    }

    // Chooses View -> Theme -> `theme`; the windows take its palette through posted events.
    static void Choose(MainWindow& window, Theme theme) {
        window.ThemeChoice().Entry(theme).trigger();
        ASSERT_TRUE(test::WaitUntil([&] {
            return window.Dialog().palette().color(QPalette::Window) ==
                   QApplication::palette().color(QPalette::Window);
        }));
    }

    // The lightest colour drawn inside a lamp's tile (its rounded corners left out): the
    // symbol's, where the lamp is unlit.
    static QColor LightestInLamp(MonitorDialog& dialog, int controlId) {
        const QImage drawn = test::Grab(dialog);
        const QRect picture = QRect(dialog.Control(controlId)->geometry().topLeft(),
                                    QSize(core::kLampImageSize, core::kLampImageSize))
                                  .adjusted(kCorner, kCorner, -kCorner, -kCorner);
        QColor lightest = Qt::black;
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                if (Luminance(drawn.pixelColor(x, y)) > Luminance(lightest)) {
                    lightest = drawn.pixelColor(x, y);
                }
            }
        }
        return lightest;
    }

    const QPalette desktop;
};

TEST_F(ThemeSettingTest, EachThemeAppliesToTheProgramAndIsRemembered) {
    const struct {
        Theme theme;
        QColor window;
    } themes[] = {
        {Theme::Dark, DarkThemePalette().color(QPalette::Window)},
        {Theme::Light, QApplication::style()->standardPalette().color(QPalette::Window)},
        {Theme::System, desktop.color(QPalette::Window)},
    };
    ASSERT_NE(themes[0].window, themes[2].window);
    for (const auto& choice : themes) {
        const int theme = static_cast<int>(choice.theme);
        {
            MainWindow window(test::NoPorts());
            TrendsFeature trends(window);
            // After the windows that features open from the View menu.
            EXPECT_EQ(window.ViewMenu().actions().last(), window.ThemeChoice().Menu().menuAction());
            window.show();
            Choose(window, choice.theme);
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), choice.window) << theme;
            EXPECT_EQ(window.Dialog().palette().color(QPalette::Window), choice.window) << theme;
        }
        // At the next start.
        ApplyTheme(Theme::System);
        MainWindow again(test::NoPorts());
        EXPECT_EQ(again.ThemeChoice().Current(), choice.theme) << theme;
        EXPECT_TRUE(again.ThemeChoice().Entry(choice.theme).isChecked()) << theme;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), choice.window) << theme;
    }
}

TEST_F(ThemeSettingTest, OnTheDarkThemeDisabledTextAndUnlitLampsStandOut) {
    MainWindow window(test::NoPorts());
    window.show();
    Choose(window, Theme::Dark);
    MonitorDialog& dialog = window.Dialog();
    const QPalette port = dialog.PortList().lineEdit()->palette();
    const QPalette label = dialog.Control(core::ids::kHarvestTimeLabel)->palette();
    const QColor ground = dialog.palette().color(QPalette::Window);

    const struct {
        const char* what;
        QColor drawn;
        QColor against;
        double least;  // text 4.5:1, a symbol 3:1
    } shown[] = {
        {"locked port list text", port.color(QPalette::Disabled, QPalette::Text),
         port.color(QPalette::Disabled, QPalette::Base), 4.5},
        {"inactive harvest label", label.color(QPalette::Disabled, QPalette::WindowText),
         label.color(QPalette::Disabled, QPalette::Window), 4.5},
        {"unlit lamp", LightestInLamp(dialog, core::kLampTable[0].controlId), ground, 3.0},
    };
    for (const auto& item : shown) {
        EXPECT_GE(Contrast(item.drawn, item.against), item.least)
            << item.what << ": " << item.drawn.name().toStdString() << " on "
            << item.against.name().toStdString();
    }
}

// The artwork's own colours where the tile stands out from the window: grey unlit lamps and
// red unlit LEDs.
TEST_F(ThemeSettingTest, OnTheLightThemeUnlitIndicatorsKeepTheirColours) {
    MainWindow window(test::NoPorts());
    window.show();
    Choose(window, Theme::Light);
    MonitorDialog& dialog = window.Dialog();
    // The artwork's grey, RGB(114, 112, 111), give or take the rendering's rounding.
    const QColor symbol = LightestInLamp(dialog, core::kLampTable[0].controlId);
    EXPECT_LE(std::abs(symbol.red() - 114) + std::abs(symbol.green() - 112) +
                  std::abs(symbol.blue() - 111),
              6)
        << symbol.name().toStdString();
    const QImage drawn = test::Grab(dialog);
    const QRect led(dialog.Control(core::kLedTable[0].controlId)->geometry().topLeft(),
                    QSize(core::kLedImageSize, core::kLedImageSize));
    EXPECT_GT(test::CountPixels(drawn, led, test::IsReddish),
              core::kLedImageSize * core::kLedImageSize / 3);
}

}  // namespace
}  // namespace telvix::app
