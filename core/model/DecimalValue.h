#pragma once

#include <optional>
#include <string_view>

#include "core/model/TelemetryField.h"

namespace telvix::core {

// A text read as a decimal number. The whole text must be one: an optional sign ("+" or "-"),
// then decimal digits with at most one point among them, at least one digit in all ("-12.5",
// "+012", "0850", "12.", ".5"). Anything else gives none: an empty text, a blank anywhere
// (" 12"), a comma ("1,5"), a trailing letter ("12a"), a second point or sign, an exponent, a
// byte of 0x80 or above. The number is the text's value rounded to the nearest double.
std::optional<double> ReadDecimal(std::string_view text);

// The numeric value of a value field: its text read as a decimal number when the field looks
// normal and its text is not empty; none for a malformed or inactive field.
std::optional<double> FieldValue(std::string_view text, FieldLook look);

}  // namespace telvix::core
