/*
 * Sets a process-wide environment variable that Qt's xcb platform plugin reads at start-up.
 */
#include "app/process/DisplayTransfer.h"

#include <QByteArray>
#include <QtGlobal>

namespace telvix::app {

void CopyRepaintsToTheDisplay() {
    constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";
    // A variable set to an empty value counts as set and stays.
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        qputenv(kNoSharedMemory, QByteArray("1"));
    }
}

}  // namespace telvix::app
