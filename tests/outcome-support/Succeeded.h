#pragma once

#include <gtest/gtest.h>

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

}  // namespace telvix::core
