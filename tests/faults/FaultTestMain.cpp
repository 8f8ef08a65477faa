#include <gtest/gtest.h>

#include <QApplication>

#include "Resources.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer; see the suppressions file for what it leaves out.
extern "C" const char* __tsan_default_options() {
    return "suppressions=" TELVIX_TSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    telvix::UseDialogStyle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
