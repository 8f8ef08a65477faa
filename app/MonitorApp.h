#pragma once

#include <QApplication>

namespace telvix {

// The application: runs the main window modally; the process ends with it.
class MonitorApp : public QApplication {
    Q_OBJECT

  public:
    MonitorApp(int& argc, char** argv);

    // Always 0: the window's result is of no interest.
    int Run();
};

}  // namespace telvix
