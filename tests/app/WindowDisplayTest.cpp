// Telemetry bytes fed through the window's byte handler, checked on what the window shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/Resources.h"
#include "app/controls/LogView.h"
#include "app/dialog/WindowDisplay.h"
#include "tests/app/AppTestSupport.h"

namespace telvix::app {
namespace {

using test::CountPixels;
using test::FeedBytes;
using test::FeedFrame;
using test::Grab;

// Feeds encoded frames or raw bytes to a dialog without ports and reads the outcome in two ways:
// texts and enabled states from the controls, colours from pixels of a grabbed picture. Controls
// are addressed by number, and the helpers turn a number into the spot or square to sample. A
// picture shows the state at the time of the grab, so a new one is needed after each frame whose
// drawing is to be checked. The last test builds the indicator images directly, without a dialog.
class WindowDisplayTest : public ::testing::Test {
  protected:
    QString TextOf(int id) { return qobject_cast<QLineEdit*>(dialog.Control(id))->text(); }

    // A spot inside the field, right of any short text and clear of its frame.
    QColor FieldBackground(const QImage& shot, int id) {
        const QRect field = dialog.Control(id)->geometry();
        return shot.pixelColor(field.right() - 5, field.center().y());
    }

    // Limits the count to the 40 by 40 image at the control's top left corner, whatever the size
    // of the control.
    QRect LampSquare(int id) {
        return QRect(dialog.Control(id)->geometry().topLeft(), QSize(40, 40));
    }
    // The LED image is 12 by 12, so an offset of 6 lands in its middle.
    QColor LedCentre(const QImage& shot, int id) {
        return shot.pixelColor(dialog.Control(id)->geometry().topLeft() + QPoint(6, 6));
    }

    MonitorDialog dialog{test::NoPorts()};
};

TEST_F(WindowDisplayTest, FrameFieldsShowTheirTextsOnWhiteOrRed) {
    dialog.show();
    FeedFrame(dialog, "S000000 H0850 J04A I+021 R045.5 ");
    const QImage shot = Grab(dialog);

    struct Case {
        int id;
        const char* text;
        QColor background;
    };
    // The malformed speed keeps its received text but turns red; the other three stay white. The
    // level arrives under the R tag, which also switches the label checked below to litres.
    for (const Case& c : {Case{1000, "0850", Qt::white}, Case{1001, "04A", Qt::red},
                          Case{1022, "+021", Qt::white}, Case{1003, "045.5", Qt::white}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TextOf(c.id).toStdString(), c.text);
        EXPECT_EQ(FieldBackground(shot, c.id), c.background);
    }
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(1064))->text(), "Fuel Level [l]");
    // The log shows the frame as received, including the speed that failed to parse.
    EXPECT_TRUE(dialog.RxLog().toPlainText().startsWith("S000000 H0850 J04A"));
}

// Compares the group before and after data: the grey background turns white and two further
// controls become enabled.
TEST_F(WindowDisplayTest, HarvestGroupStartsGreyedAndTurnsOnWithItsFirstFigure) {
    dialog.show();
    EXPECT_EQ(FieldBackground(Grab(dialog), 1065), QColor(200, 200, 200));
    EXPECT_FALSE(dialog.Control(1081)->isEnabled());
    EXPECT_FALSE(dialog.Control(1083)->isEnabled());

    FeedFrame(dialog, "S000000 WD12.34 ");
    FeedFrame(dialog, "S000000 WD12.34 ");
    EXPECT_EQ(TextOf(1065), "12.34");
    EXPECT_EQ(FieldBackground(Grab(dialog), 1065), QColor(Qt::white));
    EXPECT_TRUE(dialog.Control(1081)->isEnabled());
    EXPECT_TRUE(dialog.Control(1083)->isEnabled());
}

TEST_F(WindowDisplayTest, RejectedFrameCountsInTheCrcField) {
    std::string frame = core::EncodeTelemetryFrame("S000000 J045 ");
    // Index 9 is the first speed digit, changing J045 to J945 after the checksum was computed, so
    // the two no longer match.
    frame[9] = '9';
    FeedBytes(dialog, frame);
    EXPECT_EQ(TextOf(1063), "1");
    // The speed field stays empty: a rejected frame is counted, but none of its values are shown.
    EXPECT_EQ(TextOf(1001), "");
}

TEST_F(WindowDisplayTest, LampsAndLedsAreDrawnFromTheirFlags) {
    dialog.show();
    const QImage before = Grab(dialog);
    // Before any frame the lamps have no coloured pixel at all, so colour found later must come
    // from the flags.
    for (int lamp : {1047, 1039, 1084}) {
        EXPECT_EQ(CountPixels(before, LampSquare(lamp), test::IsColourful), 0) << lamp;
    }
    EXPECT_TRUE(test::IsReddish(LedCentre(before, 1014)));

    // Ignition on; lamp byte 0 bit 0 is Stop; harvester-lamp bit 0 is HarvestLamp1.
    FeedFrame(dialog, "S010000 P01000000 WA01 ");
    const QImage after = Grab(dialog);
    EXPECT_GT(CountPixels(after, LampSquare(1047), test::IsReddish), 40);
    EXPECT_GT(CountPixels(after, LampSquare(1084), test::IsGreenish), 40);
    // This lamp's flag was not sent. Together with the LED 1015 staying red, it shows that a flag
    // does not light its neighbours.
    EXPECT_EQ(CountPixels(after, LampSquare(1039), test::IsColourful), 0);
    EXPECT_TRUE(test::IsGreenish(LedCentre(after, 1014)));
    EXPECT_TRUE(test::IsReddish(LedCentre(after, 1015)));
}

TEST_F(WindowDisplayTest, ReportsControlRectanglesInWindowPixels) {
    const QRect lamp = dialog.Control(1047)->geometry();
    const core::Rect rect = dialog.Display().ControlRect(1047);
    // Right and bottom are left plus width and top plus height, one more than QRect::right() and
    // bottom() return.
    EXPECT_EQ(rect, (core::Rect{lamp.left(), lamp.top(), lamp.left() + lamp.width(),
                                lamp.top() + lamp.height()}));
    // An unknown number gives an empty rectangle instead of failing.
    EXPECT_EQ(dialog.Display().ControlRect(4242), core::Rect{});
}

TEST(IndicatorImagesTest, AreRenderedAtTheDevicePixelRatio) {
    // No dialog is created here, so the test loads the resources itself before building images.
    LoadResources();
    for (qreal ratio : {1.0, 2.0}) {
        IndicatorImages images;
        images.Build(ratio);
        const QPixmap& led = images.LedImage(true);
        const QPixmap& lamp = images.LampImage(core::Lamp::SeatBelt1, false);
        // At ratio 2 the LED has 24 by 24 real pixels and the lamp 80 by 80, while their logical
        // sizes stay 12 and 40. The layout thus stays the same and the images are sharp.
        EXPECT_EQ(led.size(), QSize(12, 12) * ratio);
        EXPECT_EQ(led.deviceIndependentSize(), QSizeF(12, 12));
        EXPECT_EQ(lamp.size(), QSize(40, 40) * ratio);
        EXPECT_EQ(lamp.deviceIndependentSize(), QSizeF(40, 40));
    }
}

}  // namespace
}  // namespace telvix::app
