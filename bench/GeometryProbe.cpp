// Prints where the Start/Stop button lies in the window's client area ("x y width height",
// in pixels), so that the whole-process benchmark can press it on the real program through the
// X server. Run it on the same display as the program, so that fonts and scaling match.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "app/dialog/MonitorDialog.h"
#include "core/display/ControlIds.h"
#include "serial/discovery/PortNameSource.h"

namespace {

class NoPorts : public telvix::serial::PortNameSource {
  public:
    telvix::serial::PortScan ScanPorts() override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    NoPorts noPorts;
    telvix::app::LinkOptions options;
    options.portNames = &noPorts;
    telvix::app::MonitorDialog dialog(options);
    const QRect area = dialog.Control(telvix::core::ids::kStartStopButton)->geometry();
    std::printf("%d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
    return 0;
}
