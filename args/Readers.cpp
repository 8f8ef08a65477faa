/*
 * Builds the closures that parsing runs on option values and operands. Each one checks the text,
 * then either stores it and returns an empty string, or returns the words for the error message
 * and leaves the target as it was. The targets are captured by reference, so they must outlive the
 * reader.
 */
#include "args/Readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace telvix::args {

namespace {

// "jsonl or csv", "a, b or c".
std::string Alternatives(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            text += i + 1 == choices.size() ? " or " : ", ";
        }
        text += choices[i];
    }
    return text;
}

}  // namespace

Reader Text(std::string& target) {
    return [&target](const std::string& text) {
        target = text;
        return std::string();
    };
}

Reader AppendText(std::vector<std::string>& target) {
    return [&target](const std::string& text) {
        target.push_back(text);
        return std::string();
    };
}

Reader WholeNumber(std::uint64_t& target) {
    return [&target](const std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // An overflow sets the error, and "12x" stops short of the end. A sign or a leading space
        // is refused as well, since from_chars skips neither.
        if (error != std::errc() || stop != end) {
            return "a whole number from 0 to 18446744073709551615";
        }
        target = value;
        return {};
    };
}

Reader Number(double& target, double lowest, double highest, std::string needed) {
    return [&target, lowest, highest, needed = std::move(needed)](const std::string& text) {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // from_chars also accepts "inf" and "nan". NaN would slip through both range comparisons,
        // which are false for it, so the finite check is needed.
        if (error != std::errc() || stop != end || !std::isfinite(value) || value < lowest ||
            value > highest) {
            return needed;
        }
        target = value;
        return std::string();
    };
}

Reader OneOf(std::string& target, std::vector<std::string> choices) {
    return [&target, choices = std::move(choices)](const std::string& text) {
        if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
            return Alternatives(choices);
        }
        target = text;
        return std::string();
    };
}

}  // namespace telvix::args
