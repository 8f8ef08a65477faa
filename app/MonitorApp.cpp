#include "MonitorApp.h"

#include "MonitorDialog.h"
#include "Resources.h"
#include "StartupProbe.h"

namespace telvix {

MonitorApp::MonitorApp(int& argc, char** argv) : QApplication(argc, argv) {
    UseDialogStyle();
}

int MonitorApp::Run() {
    MonitorDialog dialog;
    WatchFirstPaint(dialog);
    dialog.exec();
    return 0;
}

}  // namespace telvix
