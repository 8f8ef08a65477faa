/*
 * Fills a dialog with one grid that pairs pictures with their meaning: the LEDs and a note on top,
 * the lamps below. The constructor renders the images first and then both Add methods put them
 * into labels; before that step the images are null and the labels would stay blank. An entry
 * takes two grid columns, picture then caption, and both methods keep to that so the rows line up.
 */
#include "app/indicators/IndicatorLegend.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Resources.h"
#include "app/indicators/IndicatorNames.h"

namespace telvix::app {
namespace {

// Counts picture and caption pairs, so the grid is twice as wide: 6 columns.
constexpr int kLampColumns = 3;

QLabel* Picture(const QPixmap& image, QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(image);
    return picture;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setTextFormat(Qt::PlainText);
    return caption;
}

}  // namespace

IndicatorLegend::IndicatorLegend(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    m_images.Build(HighestDevicePixelRatio());
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    AddLeds(*grid);
    // The LEDs take row 0 and the note row 1, so the lamps start at row 2.
    AddLamps(*grid, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so its click arrives as rejected and never as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// The LEDs carry their names as labels in the window; only their colours need explaining.
void IndicatorLegend::AddLeds(QGridLayout& grid) {
    grid.addWidget(Picture(m_images.LedImage(true), this), 0, 0, Qt::AlignCenter);
    grid.addWidget(Caption(QStringLiteral("Status LED on (green)"), this), 0, 1);
    grid.addWidget(Picture(m_images.LedImage(false), this), 0, 2, Qt::AlignCenter);
    grid.addWidget(Caption(QStringLiteral("Status LED off (red)"), this), 0, 3);
    auto* lampNote = Caption(
        QStringLiteral("Dashboard lamps, lit (a lamp that is off shows the same symbol in grey):"),
        this);
    grid.addWidget(lampNote, 1, 0, 1, 2 * kLampColumns);
}

void IndicatorLegend::AddLamps(QGridLayout& grid, int firstRow) {
    for (std::size_t index = 0; index < core::kLampCount; ++index) {
        const auto lamp = static_cast<core::Lamp>(index);
        // Fills row by row: lamp 7 lands in row 2 + 7 / 3 = 4 and column 2 * (7 % 3) = 2, its
        // caption in column 3.
        const int row = firstRow + static_cast<int>(index) / kLampColumns;
        const int column = 2 * (static_cast<int>(index) % kLampColumns);
        QLabel* picture = Picture(m_images.LampImage(lamp, true), this);
        // A label that shows only a pixmap has no text for a screen reader to announce.
        picture->setAccessibleName(IndicatorName(lamp));
        grid.addWidget(picture, row, column);
        grid.addWidget(Caption(IndicatorName(lamp), this), row, column + 1);
    }
}

}  // namespace telvix::app
