#include "MonitorApp.h"
#include "StartupProbe.h"

int main(int argc, char** argv) {
    telvix::StartClock();
    telvix::MonitorApp app(argc, argv);
    return app.Run();
}
