// Every indicator of the window names itself: a tooltip with its name and state that follows the
// flag, and an accessible name for screen readers; the fields without a caption say what they
// are; the legend shows every lamp with its name.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QSet>
#include <QToolTip>

#include "app/indicators/IndicatorLegend.h"
#include "app/indicators/IndicatorNames.h"
#include "core/display/ControlIds.h"
#include "tests/app/AppTestSupport.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

class IndicatorNamesTest : public ::testing::Test {
  protected:
    IndicatorNamesTest() : dialog(test::NoPorts()) {}

    // The tooltip the window shows when the mouse rests at `position`.
    QString TipAt(const QPoint& position) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, position, dialog.mapToGlobal(position));
        QApplication::sendEvent(&dialog, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The middle of an indicator's image, which starts at its place's corner.
    QPoint ImageCentre(int controlId, int imageSize) {
        return dialog.Control(controlId)->geometry().topLeft() +
               QPoint(imageSize / 2, imageSize / 2);
    }

    MonitorDialog dialog;
};

TEST_F(IndicatorNamesTest, EveryIndicatorHasATooltipAndAccessibleNameNamingIt) {
    dialog.show();
    QSet<QString> names;
    const auto check = [&](int controlId, const QString& name, int imageSize) {
        ASSERT_FALSE(name.isEmpty()) << controlId;
        QWidget* place = dialog.Control(controlId);
        EXPECT_EQ(place->accessibleName(), name) << controlId;
        EXPECT_EQ(place->toolTip(), name + ": off") << controlId;
        EXPECT_EQ(TipAt(ImageCentre(controlId, imageSize)), name + ": off") << controlId;
        names.insert(name);
    };
    for (const LedInfo& led : kLedTable) {
        const QString label = QString::fromLatin1(led.label.data(), led.label.size());
        EXPECT_EQ(IndicatorName(static_cast<Led>(&led - kLedTable.data())), label);
        check(led.controlId, label, kLedImageSize);
    }
    for (std::size_t lamp = 0; lamp < kLampCount; ++lamp) {
        check(kLampTable[lamp].controlId, IndicatorName(static_cast<Lamp>(lamp)), kLampImageSize);
    }
    // No two indicators share a name.
    EXPECT_EQ(names.size(), static_cast<qsizetype>(kLedCount + kLampCount));
}

TEST_F(IndicatorNamesTest, TooltipsFollowTheIndicatorsState) {
    dialog.show();
    const QPoint engineLamp = ImageCentre(1034, kLampImageSize);
    const QPoint ignition = ImageCentre(1014, kLedImageSize);
    EXPECT_EQ(TipAt(engineLamp), "Engine warning lamp: off");

    // Ignition on; lamp byte 1 bit 0 is the engine warning lamp.
    test::FeedFrame(dialog, "S010000 P00010000 ");
    EXPECT_EQ(TipAt(engineLamp), "Engine warning lamp: on");
    EXPECT_EQ(TipAt(ignition), "Ignition: on");
    EXPECT_EQ(dialog.Control(1034)->accessibleDescription(), "Engine warning lamp: on");

    // Ignition off darkens the warning lamps.
    test::FeedFrame(dialog, "S000000 ");
    EXPECT_EQ(TipAt(engineLamp), "Engine warning lamp: off");
    EXPECT_EQ(TipAt(ignition), "Ignition: off");
}

TEST_F(IndicatorNamesTest, FieldsWithoutCaptionsSayWhatTheyAre) {
    const std::pair<int, const char*> fields[] = {
        {ids::kProgramReadback, "read back"},
        {ids::kCrcErrors, "CRC"},
        {ids::kPortList, "port"},
        {ids::kProgramEntry, "Write Program"},
    };
    for (const auto& [id, words] : fields) {
        EXPECT_TRUE(dialog.Control(id)->toolTip().contains(words)) << id;
    }
}

TEST(IndicatorLegendTest, ShowsEveryLampWithItsName) {
    IndicatorLegend legend;
    EXPECT_EQ(legend.windowTitle(), "Indicator Legend");
    QStringList captions;
    int pictures = 0;
    for (const QLabel* label : legend.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            ++pictures;
        } else {
            captions << label->text();
        }
    }
    for (std::size_t lamp = 0; lamp < kLampCount; ++lamp) {
        EXPECT_TRUE(captions.contains(IndicatorName(static_cast<Lamp>(lamp)))) << lamp;
    }
    // Every lamp's picture and the two LED colours.
    EXPECT_EQ(pictures, static_cast<int>(kLampCount) + 2);
}

}  // namespace
}  // namespace telvix::app
