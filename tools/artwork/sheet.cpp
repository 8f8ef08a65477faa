// Contact sheet of the indicator and icon artwork compiled from res/telvix.qrc.
//
//   telvix-artsheet [--check] [--zoom N] [--only Name,Name...] [--crop x,y,w,h] [-o sheet.png]
//
// Every image is rendered at device pixel ratios 1 and 2 over the window's light grey, so
// transparent pixels show as they will in the dialog.  Before drawing, every expected
// resource is verified (present, valid SVG, intended size, grey when unlit, transparent
// where the window must show through); any failure is printed and the exit status is 1.
// --check verifies only; --only, --crop (in 1x sheet pixels) and --zoom draw close-ups.
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/display/IndicatorTable.h"

namespace {

const QColor kWindowGrey(240, 240, 240);

// QtSvg reports features it skips (unknown elements, unsupported attributes) as warnings in
// its own categories while still calling the file valid; the check counts those as faults.
QStringList g_svgWarnings;

void CollectSvgWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && QString::fromLatin1(context.category).startsWith("qt.svg")) {
        g_svgWarnings << text;
        return;
    }
    QTextStream(stderr) << text << '\n';
}

// One resource with its size in 1x pixels. The kind decides which pixel checks Verify runs on it.
struct Entry {
    QString path;
    QSize size;
    enum Kind { Led, LampOn, LampOff, Icon } kind;
};

// The name SeatBelt with state "on" gives ":/lamps/SeatBelt_on.svg". The length is passed along
// because a string_view need not end in a null.
QString LampPath(std::string_view name, const char* state) {
    return QStringLiteral(":/lamps/%1_%2.svg")
        .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), state);
}

// The lamp part follows kLampTable, so a lamp added there is at once required to have both an _on
// and an _off image; n lamps give 4 + 2n entries.
std::vector<Entry> ExpectedEntries() {
    const QSize led(telvix::core::kLedImageSize, telvix::core::kLedImageSize);
    const QSize lamp(telvix::core::kLampImageSize, telvix::core::kLampImageSize);
    std::vector<Entry> entries{{":/leds/led_on.svg", led, Entry::Led},
                               {":/leds/led_off.svg", led, Entry::Led},
                               {":/icons/telvix-32.svg", QSize(32, 32), Entry::Icon},
                               {":/icons/telvix-16.svg", QSize(16, 16), Entry::Icon}};
    for (const auto& info : telvix::core::kLampTable) {
        entries.push_back({LampPath(info.name, "on"), lamp, Entry::LampOn});
        entries.push_back({LampPath(info.name, "off"), lamp, Entry::LampOff});
    }
    return entries;
}

// Paints the vector drawing straight at the target resolution instead of enlarging a bitmap: a
// 32x32 image at scale 2 comes out as 64x64 pixels.
QImage Render(QSvgRenderer& renderer, QSize size, int scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the checks rely on untouched pixels having alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * scale)));
    return image;
}

bool IsGrey(QRgb pixel) {
    // Unlit lamps may only hold the tile's and the symbol's greys (channels within a few steps).
    const QColor c = QColor::fromRgba(pixel);
    // Channels 120, 124, 118 spread over 6 and pass; 120, 131, 118 spread over 13 and do not.
    // Alpha plays no part here, so the caller leaves out fully transparent pixels first.
    const int spread =
        std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    return spread <= 10;
}

// Counts fully transparent pixels, leaving out a border of 4 on each side so that clear corners
// and edges do not count. An image of 8 pixels or fewer in either direction gives 0.
int CountInteriorHoles(const QImage& image) {
    int holes = 0;
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            holes += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        }
    }
    return holes;
}

// Returns the faults of one image, an empty list when there are none. A missing or invalid file
// ends the check at once, since nothing could be rendered; a warning or a wrong size is noted and
// the pixel checks still run.
QStringList Verify(const Entry& entry) {
    QStringList faults;
    if (!QFile::exists(entry.path)) {
        return {entry.path + ": missing"};
    }
    // The renderer parses the file in its constructor and the warnings arrive during that call, so
    // the list is emptied just before and read just after. Otherwise one image would be blamed for
    // another's warnings.
    g_svgWarnings.clear();
    QSvgRenderer renderer(entry.path);
    if (!renderer.isValid()) {
        return {entry.path + ": not a valid SVG"};
    }
    for (const QString& warning : g_svgWarnings) {
        faults << entry.path + ": " + warning;
    }
    if (renderer.defaultSize() != entry.size) {
        faults << QStringLiteral("%1: size %2x%3, expected %4x%5")
                      .arg(entry.path)
                      .arg(renderer.defaultSize().width())
                      .arg(renderer.defaultSize().height())
                      .arg(entry.size.width())
                      .arg(entry.size.height());
    }
    // Rendered at the expected size, not the file's own, so the pixel checks still work after a
    // size fault.
    const QImage image = Render(renderer, entry.size, 1).convertToFormat(QImage::Format_ARGB32);
    const bool cornerClear = qAlpha(image.pixel(0, 0)) == 0 &&
                             qAlpha(image.pixel(image.width() - 1, image.height() - 1)) == 0;
    switch (entry.kind) {
        case Entry::Icon:
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The first pixel that is not opaque ends the check, so an icon yields one
                    // such fault and not one per pixel.
                    if (qAlpha(image.pixel(x, y)) != 255) {
                        return faults << entry.path + ": icon is not opaque";
                    }
                }
            }
            break;
        case Entry::LampOff:
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Transparent pixels are skipped because they show the window and not the
                    // lamp. The first coloured pixel returns, so the corner and belt checks below
                    // are not reached for that image.
                    if (qAlpha(image.pixel(x, y)) > 0 && !IsGrey(image.pixel(x, y))) {
                        return faults << QStringLiteral("%1: coloured pixel at %2,%3")
                                             .arg(entry.path)
                                             .arg(x)
                                             .arg(y);
                    }
                }
            }
            [[fallthrough]];
        case Entry::LampOn:
        case Entry::Led:
            if (!cornerClear) {
                faults << entry.path + ": corners are not transparent";
            }
            break;
    }
    // Chosen by path and not by kind, so it covers the lit and the unlit image alike.
    if (entry.path.contains("SeatBelt") && CountInteriorHoles(image) < 8) {
        faults << entry.path + ": the belt does not let the background through";
    }
    return faults;
}

QStringList VerifyAll(const std::vector<Entry>& entries) {
    QStringList faults;
    QStringList expected;
    for (const Entry& entry : entries) {
        faults << Verify(entry);
        expected << entry.path;
    }
    // Any further image in the artwork folders must at least load.
    for (const char* folder : {":/leds", ":/lamps", ":/icons"}) {
        // Looks only at files directly in the folder, as no subdirectory flag is given.
        QDirIterator it(folder, {"*.svg"}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!expected.contains(path) && !QSvgRenderer(path).isValid()) {
                faults << path + ": not a valid SVG";
            }
        }
    }
    return faults;
}

// Draws the sheet: a header row with LEDs and icons, then one cell per lamp holding the lit
// and unlit image at 1x and at 2x, labelled with the lamp's name.
class Sheet {
  public:
    // DrawLamp and DrawPair use fixed offsets that must fit these figures: a lamp's label ends 100
    // pixels down its 112 pixel cell, and a 32 pixel icon's label ends at 12 + 64 + 4 + 16 = 96
    // within the header's 120.
    static constexpr int kColumns = 5;
    static constexpr int kCellWidth = 280;
    static constexpr int kCellHeight = 112;
    static constexpr int kHeaderHeight = 120;
    static constexpr int kMargin = 12;

    // The members are initialised in the order they are declared, and each needs the ones before
    // it: the column count reads m_lamps, the image size reads both. Seven lamps give 5 columns
    // and 2 rows, an image of 1424x356. The width never falls below three cells, which leaves room
    // for the header, and the lower limit of 1 keeps RowCount from dividing by zero when no lamp
    // is selected.
    explicit Sheet(std::vector<std::string_view> lamps)
        : m_lamps(std::move(lamps)),
          m_columns(std::clamp(static_cast<int>(m_lamps.size()), 1, kColumns)),
          m_image(kMargin * 2 + std::max(m_columns, 3) * kCellWidth,
                  kHeaderHeight + kMargin + RowCount() * kCellHeight, QImage::Format_RGB32) {
        m_image.fill(kWindowGrey);
    }

    void Draw() {
        QPainter painter(&m_image);
        int x = kMargin;
        for (const char* path : {":/leds/led_on.svg", ":/leds/led_off.svg"}) {
            x = DrawPair(painter, path, QSize(12, 12), x, kMargin) + 16;
        }
        for (const auto& [path, side] :
             {std::pair{":/icons/telvix-32.svg", 32}, std::pair{":/icons/telvix-16.svg", 16}}) {
            x = DrawPair(painter, path, QSize(side, side), x, kMargin) + 16;
        }
        int index = 0;
        for (const std::string_view name : m_lamps) {
            // Cells fill row by row: with 5 columns, index 7 lands in column 2 of row 1, at left
            // 572 and top 232.
            const int left = kMargin + (index % m_columns) * kCellWidth;
            const int top = kHeaderHeight + (index / m_columns) * kCellHeight;
            DrawLamp(painter, name, left, top);
            ++index;
        }
    }

    const QImage& Image() const { return m_image; }

  private:
    // Division rounded up: 7 lamps in 5 columns make (7 + 4) / 5 = 2 rows, and no lamps make 0.
    int RowCount() const { return (static_cast<int>(m_lamps.size()) + m_columns - 1) / m_columns; }

    // Draws one image at 1x and 2x side by side, labelled; returns the right edge.
    static int DrawPair(QPainter& painter, const QString& path, QSize size, int x, int y) {
        QSvgRenderer renderer(path);
        painter.drawImage(x, y, Render(renderer, size, 1));
        painter.drawImage(x + size.width() + 6, y, Render(renderer, size, 2));
        // The 1x image, a gap of 6 and the 2x image: 32 pixels wide gives 32 + 6 + 64 = 102.
        const int right = x + size.width() * 3 + 6;
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, y + size.height() * 2 + 4, 200, 16), path.mid(2));
        // A label can be wider than its images, so the larger of the two keeps the next pair clear
        // of it.
        return std::max(right, x + painter.fontMetrics().horizontalAdvance(path.mid(2)));
    }

    // From left to right: lit and unlit at 1x, then lit and unlit at 2x. The offsets leave 84
    // pixels for a 2x image both across and above the label, so kLampImageSize can grow to 42
    // before anything overlaps.
    static void DrawLamp(QPainter& painter, std::string_view name, int left, int top) {
        QSvgRenderer on(LampPath(name, "on"));
        QSvgRenderer off(LampPath(name, "off"));
        const QSize size(telvix::core::kLampImageSize, telvix::core::kLampImageSize);
        painter.drawImage(left, top, Render(on, size, 1));
        painter.drawImage(left + 44, top, Render(off, size, 1));
        painter.drawImage(left + 92, top, Render(on, size, 2));
        painter.drawImage(left + 176, top, Render(off, size, 2));
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, top + 84, kCellWidth, 16),
                         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    std::vector<std::string_view> m_lamps;
    int m_columns;
    QImage m_image;
};

// An empty `only` selects every lamp, and the default crop is an invalid rectangle, which main
// takes as the whole sheet.
struct Options {
    bool checkOnly = false;
    int zoom = 1;
    QString output = "telvix-artsheet.png";
    QStringList only;
    QRect crop;
};

// An option that needs a value but comes last fails its size test and falls through to the usage
// message, which exits with 2, apart from the 1 used for faults.
Options ParseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--check") {
            options.checkOnly = true;
        } else if (args[i] == "--zoom" && i + 1 < args.size()) {
            // toInt gives 0 for text that is no number, which the clamp turns into 1; 20 becomes
            // 8.
            options.zoom = std::clamp(args[++i].toInt(), 1, 8);
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            options.only = args[++i].split(',');
        } else if (args[i] == "--crop" && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(',');
            if (parts.size() == 4) {
                options.crop =
                    QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
            }
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            options.output = args[++i];
        } else {
            QTextStream(stderr)
                << "usage: telvix-artsheet [--check] [--zoom N] [--only Name,...] [--crop x,y,w,h]"
                   " [-o sheet.png]\n";
            std::exit(2);
        }
    }
    return options;
}

// The result keeps the order of kLampTable, whatever the order in `only`, and a name the table
// does not have adds nothing. The views point at the table's names and own no text.
std::vector<std::string_view> SelectLamps(const QStringList& only) {
    std::vector<std::string_view> lamps;
    for (const auto& info : telvix::core::kLampTable) {
        const QString name =
            QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size()));
        if (only.isEmpty() || only.contains(name)) {
            lamps.push_back(info.name);
        }
    }
    return lamps;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Must come before VerifyAll, or the SVG warnings would go to the default handler and not
    // count as faults.
    qInstallMessageHandler(CollectSvgWarnings);
    const Options options = ParseOptions(app.arguments());
    const auto entries = ExpectedEntries();
    const QStringList faults = VerifyAll(entries);
    QTextStream err(stderr);
    for (const QString& fault : faults) {
        err << fault << '\n';
    }
    err << entries.size() << " images checked, " << faults.size() << " faults\n";
    // Faults do not stop the drawing: the sheet is still written, and the exit status reports them
    // afterwards.
    if (!options.checkOnly) {
        Sheet sheet(SelectLamps(options.only));
        sheet.Draw();
        const QImage image =
            options.crop.isValid() ? sheet.Image().copy(options.crop) : sheet.Image();
        // Cropping comes first, so a 100x50 crop at zoom 4 gives 400x200. The default fast scaling
        // does no smoothing, so single pixels stay visible as blocks.
        const QImage out = options.zoom == 1 ? image : image.scaled(image.size() * options.zoom);
        if (!out.save(options.output)) {
            err << "cannot write " << options.output << '\n';
            return 1;
        }
        err << "wrote " << options.output << '\n';
    }
    return faults.isEmpty() ? 0 : 1;
}
