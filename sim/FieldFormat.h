#pragma once

#include <string>

namespace telvix::sim {

// A value as the module writes it: exactly integerDigits digits, then (when fractionDigits is
// not 0) a point and fractionDigits digits, zero-padded. Values outside what the width can hold
// are clamped to it, so the text always has its fixed length.
std::string FormatFixed(double value, int integerDigits, int fractionDigits);

// A sign ("+" or "-") followed by exactly digits digits of the rounded value, clamped to fit.
std::string FormatSigned(double value, int digits);

}  // namespace telvix::sim
