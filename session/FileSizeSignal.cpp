/*
 * Makes the whole process ignore SIGXFSZ if it is still at its default, so a repeated call changes
 * nothing.
 */
#include "session/FileSizeSignal.h"

#include <csignal>

namespace telvix::session {

void ReportFileSizeLimitAsWriteErrors() {
    struct sigaction current {};
    // With SA_SIGINFO set, sa_handler is not the member in use, so the flag is tested first.
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace telvix::session
