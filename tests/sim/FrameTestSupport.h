#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telvix::test {

// The fields of a frame's text, split at blanks; nothing when the last field is not followed
// by a blank before the "Z" (a receiver would then not handle it).
inline std::optional<std::vector<std::string>> SplitFields(const std::string& frame) {
    if (frame.size() < 6 || frame[frame.size() - 5] != 'Z' || frame[frame.size() - 6] != ' ') {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    std::string current;
    for (std::size_t i = 0; i + 5 < frame.size(); ++i) {
        if (frame[i] == ' ') {
            fields.push_back(current);
            current.clear();
        } else {
            current += frame[i];
        }
    }
    return fields;
}

// A field's key: its letter, or "W" and the second letter for harvester fields.
inline std::string FieldKey(const std::string& field) {
    if (field.size() >= 2 && field[0] == 'W') {
        return field.substr(0, 2);
    }
    return field.substr(0, 1);
}

// The layouts a receiver expects, written out independently of the simulator.
struct Layout {
    std::size_t length;  // bytes, letters included
    std::size_t marker;  // position of the point or sign; 0 for none
    bool sign;
    bool hex;  // status-like field: hexadecimal pairs after the key
};

inline const std::map<std::string, Layout>& Layouts() {
    static const std::map<std::string, Layout> layouts = {
        {"A", {10, 7, false, false}},  {"B", {10, 7, false, false}},  {"C", {12, 8, false, false}},
        {"D", {12, 8, false, false}},  {"E", {10, 8, false, false}},  {"F", {10, 8, false, false}},
        {"G", {6, 4, false, false}},   {"H", {5, 0, false, false}},   {"I", {5, 1, true, false}},
        {"J", {4, 0, false, false}},   {"K", {8, 6, false, false}},   {"L", {8, 6, false, false}},
        {"M", {8, 6, false, false}},   {"N", {8, 6, false, false}},   {"O", {8, 6, false, false}},
        {"R", {6, 4, false, false}},   {"U", {6, 4, false, false}},   {"V", {6, 4, false, false}},
        {"S", {7, 0, false, true}},    {"P", {9, 0, false, true}},    {"WA", {4, 0, false, true}},
        {"WB", {11, 8, false, false}}, {"WC", {11, 8, false, false}}, {"WD", {7, 4, false, false}},
        {"WE", {11, 8, false, false}}, {"WF", {7, 5, false, false}},
    };
    return layouts;
}

// Empty when the field is well-formed for its layout; otherwise why not.
inline std::string LayoutProblem(const std::string& field) {
    const std::string key = FieldKey(field);
    const auto found = Layouts().find(key);
    if (found == Layouts().end()) {
        return "unknown field " + field;
    }
    const Layout& layout = found->second;
    if (field.size() != layout.length) {
        return "wrong length: " + field;
    }
    for (std::size_t i = key.size(); i < field.size(); ++i) {
        const char c = field[i];
        bool fits = false;
        if (layout.hex) {
            fits = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        } else if (i == layout.marker) {
            fits = layout.sign ? (c == '+' || c == '-') : c == '.';
        } else {
            fits = c >= '0' && c <= '9';
        }
        if (!fits) {
            return "bad character at " + std::to_string(i) + ": " + field;
        }
    }
    return {};
}

inline std::uint8_t HexByte(const std::string& field, std::size_t position) {
    return static_cast<std::uint8_t>(std::stoi(field.substr(position, 2), nullptr, 16));
}

// The fields of one frame by key.
inline std::map<std::string, std::string> FieldsByKey(const std::string& frame) {
    std::map<std::string, std::string> byKey;
    for (const std::string& field : SplitFields(frame).value_or(std::vector<std::string>{})) {
        byKey[FieldKey(field)] = field;
    }
    return byKey;
}

}  // namespace telvix::test
