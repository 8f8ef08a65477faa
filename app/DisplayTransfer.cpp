/*
 * Makes Qt's xcb backend do without shared memory, unless the environment already sets the
 * variable.
 */
#include "DisplayTransfer.h"

#include <QtGlobal>

namespace telvix {

void CopyRepaintsToTheDisplay() {
    constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        qputenv(kNoSharedMemory, "1");
    }
}

}  // namespace telvix
