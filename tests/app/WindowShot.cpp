// Saves a picture of the main window: at start-up, or after a telemetry frame given as the
// second argument has been fed to it. Used to inspect the layout and the artwork by eye.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "MonitorDialog.h"
#include "Resources.h"
#include "protocol/TelemetryFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    telvix::UseDialogStyle();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [frame-text]\n", argv[0]);
        return 2;
    }
    telvix::MonitorDialog dialog;
    if (argc > 2) {
        for (char byte : telvix::EncodeTelemetryFrame(argv[2])) {
            dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    }
    dialog.show();
    QApplication::processEvents();
    const QPixmap shot = dialog.grab();
    std::printf("%s: %dx%d logical, dpr %.1f, title \"%s\"\n", argv[1], dialog.width(),
                dialog.height(), shot.devicePixelRatio(), qPrintable(dialog.windowTitle()));
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
