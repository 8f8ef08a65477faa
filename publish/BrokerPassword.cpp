/*
 * Takes the broker password from a file's first line, or from the environment when no file is
 * named. A file that cannot be opened yields an error, without falling back to the environment.
 */
#include "publish/BrokerPassword.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace telvix::publish {

BrokerPassword ReadBrokerPassword(const std::string& passwordFile) {
    BrokerPassword result;
    if (passwordFile.empty()) {
        if (const char* fromEnvironment = std::getenv(kPasswordVariable)) {
            // A variable set to an empty value still counts as given.
            result.given = true;
            result.password = fromEnvironment;
        }
        return result;
    }
    std::ifstream file(passwordFile);
    if (!file) {
        result.error = "cannot read '" + passwordFile + "': " + std::strerror(errno);
        return result;
    }
    std::getline(file, result.password);
    // A file written on another system may end its line with CR LF.
    if (!result.password.empty() && result.password.back() == '\r') {
        result.password.pop_back();
    }
    result.given = true;
    return result;
}

}  // namespace telvix::publish
