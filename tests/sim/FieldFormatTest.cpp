/*
 * Checks the text of numbers in fields of fixed width, where a value that does not fit must be
 * clamped and never widen the field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/FieldFormat.h"

namespace telvix::sim {
namespace {

struct FixedCase {
    double value;
    int integerDigits;
    int fractionDigits;
    const char* text;
};

TEST(FieldFormat, FixedWidthValuesArePaddedRoundedAndClamped) {
    const FixedCase cases[] = {
        {45.5, 3, 1, "045.5"},
        {12.345, 3, 1, "012.3"},
        {9.96, 3, 1, "010.0"},
        {999.96, 3, 1, "999.9"},
        {1e12, 6, 2, "999999.99"},
        {-5, 3, 1, "000.0"},
        {std::numeric_limits<double>::quiet_NaN(), 5, 1, "00000.0"},
        {850, 4, 0, "0850"},
        {12345, 4, 0, "9999"},
        {91496.7194, 7, 3, "0091496.719"},
        {5.826, 2, 2, "05.83"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.integerDigits, c.fractionDigits), c.text) << c.value;
    }
}

// The digit count leaves out the sign, so 3 gives four characters. A value that rounds to zero
// gets a plus: -0.4 becomes +000.
TEST(FieldFormat, SignedValuesAlwaysCarryASign) {
    EXPECT_EQ(FormatSigned(21.4, 3), "+021");
    EXPECT_EQ(FormatSigned(-4.6, 3), "-005");
    EXPECT_EQ(FormatSigned(-0.4, 3), "+000");
    EXPECT_EQ(FormatSigned(1234, 3), "+999");
    EXPECT_EQ(FormatSigned(-1234, 3), "-999");
}

}  // namespace
}  // namespace telvix::sim
