#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "core/result/Outcome.h"

namespace telvix::core {

// For ASSERT_TRUE(Succeeded(...)): a failure shows its reason, text and error number. Beside
// the type, so that it is found by the argument from any test's namespace.
template <typename OutcomeType>
::testing::AssertionResult Succeeded(const OutcomeType& outcome) {
    if (outcome) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "failed: " << outcome.Text() << " (error number " << outcome.Error() << ")";
}

// The value of a set-up the test cannot do without (a pseudo-terminal, a running simulator):
// its failure ends the test, GoogleTest reporting the reason it is thrown with.
template <typename T>
T Required(OutcomeOf<T> outcome) {
    if (!outcome) {
        throw std::runtime_error(outcome.Text());
    }
    return std::move(*outcome);
}

}  // namespace telvix::core
