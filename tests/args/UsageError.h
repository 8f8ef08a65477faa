#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace telvix::test {

// A usage error as every program reports it: status 2, nothing on standard output and one line
// on standard error that starts with the program's name, quotes the offending word and points
// to --help.
inline ::testing::AssertionResult IsUsageError(int status, const std::string& output,
                                               const std::string& error, const std::string& program,
                                               const std::string& word) {
    auto failure = [&](const char* what) {
        return ::testing::AssertionFailure()
               << what << " (status " << status << ", error \"" << error << "\")";
    };
    if (status != 2) {
        return failure("status is not 2");
    }
    if (!output.empty()) {
        return failure("standard output is not empty");
    }
    if (error.rfind(program + ":", 0) != 0 && error.rfind(program + " ", 0) != 0) {
        return failure("does not start with the program's name");
    }
    if (error.find('\n') != error.size() - 1) {
        return failure("is not one line");
    }
    if (error.find("'" + word + "'") == std::string::npos) {
        return failure("does not name the offending word");
    }
    if (error.find(" --help)") == std::string::npos) {
        return failure("does not point to --help");
    }
    return ::testing::AssertionSuccess();
}

// One row of a usage-error table: the arguments and the offending word the message must quote.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string word;
};

inline void PrintTo(const UsageCase& c, std::ostream* os) {
    for (const std::string& argument : c.arguments) {
        *os << argument << ' ';
    }
}

}  // namespace telvix::test
