#include "cli/OutputErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "cli/ExitStatus.h"

namespace telvix::cli {

int ReportOutputFailure(int error) {
    if (error == EPIPE) {
        return kExitReaderGone;
    }
    std::cerr << "telvix-cli: cannot write the output: "
              << (error != 0 ? std::strerror(error) : "write failed") << '\n';
    return kExitFailure;
}

int FinishOutput(std::ostream& out) {
    // A stream that failed earlier keeps the error number of that failure in errno.
    if (out) {
        errno = 0;
        out.flush();
    }
    return out ? kExitOk : ReportOutputFailure(OutputErrorOf(out));
}

int OutputErrorOf(const std::ostream& out) {
    if (out) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

void ReportBrokenPipesAsErrors() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace telvix::cli
