#include "trendview/TrendPlotFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>

#include "trendview/TrendPlotPainter.h"

namespace telvix::trendview {

namespace {

QtMessageHandler priorMessageHandler = nullptr;

// Outside a desktop session (a cron job, ssh) Qt warns that it has no runtime directory, which
// drawing into a file never uses: the warning would only alarm whoever reads the errors.
void DropRuntimeDirectoryWarnings(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: ")) &&
        (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
         message.contains(QLatin1String("runtime directory")))) {
        return;
    }
    if (priorMessageHandler != nullptr) {
        priorMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Text needs a Qt application. A command-line program gets one on the off-screen platform,
// so that it draws the same with or without a desktop session.
void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    priorMessageHandler = qInstallMessageHandler(DropRuntimeDirectoryWarnings);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "telvix-plot";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

bool EndsWith(const std::string& text, const char* ending) {
    return QString::fromStdString(text).endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

std::string WritePng(const trend::TrendHistory& history, const TrendPlotRequest& request,
                     const std::string& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Drawn as the window draws it: crisp one-pixel lines.
        QPainter painter(&image);
        PaintTrendPlot(painter, image.rect(), history, request);
    }
    if (!image.save(QString::fromStdString(path), "PNG")) {
        return "cannot write '" + path + "'";
    }
    return {};
}

std::string WriteSvg(const trend::TrendHistory& history, const TrendPlotRequest& request,
                     const std::string& path, QSize size) {
    QSvgGenerator generator;
    generator.setFileName(QString::fromStdString(path));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("Telvix trends"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return "cannot write '" + path + "'";
    }
    PaintTrendPlot(painter, QRect(QPoint(0, 0), size), history, request);
    painter.end();
    return {};
}

}  // namespace

std::string WriteTrendPlotFile(const trend::TrendHistory& history, const TrendPlotRequest& request,
                               const std::string& path, int width, int height) {
    const QSize size(width, height);
    if (EndsWith(path, ".png")) {
        EnsureGuiApplication();
        return WritePng(history, request, path, size);
    }
    if (EndsWith(path, ".svg")) {
        EnsureGuiApplication();
        return WriteSvg(history, request, path, size);
    }
    return "'" + path + "' must end in .png or .svg";
}

}  // namespace telvix::trendview
