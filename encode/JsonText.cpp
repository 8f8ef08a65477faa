#include "encode/JsonText.h"

#include <array>
#include <charconv>
#include <cmath>

#include "encode/JsonState.h"

namespace telvix::encode {
namespace {

// Between these magnitudes a fraction's shortest decimal has no exponent in either writer.
constexpr double kSmallestFixed = 1e-3;
constexpr double kLargestFixed = 1e15;

}  // namespace

void JsonText::BeginObject() {
    BeforeValue();
    m_out += '{';
    m_needsComma = false;
}

void JsonText::EndObject() {
    m_out += '}';
    m_needsComma = true;
}

void JsonText::Key(std::string_view key) {
    BeforeValue();
    m_out += '"';
    Escaped(key);
    m_out += "\":";
    m_needsComma = false;
}

void JsonText::BeforeValue() {
    if (m_needsComma) {
        m_out += ',';
    }
    m_needsComma = true;
}

void JsonText::String(std::string_view utf8) {
    BeforeValue();
    m_out += '"';
    Escaped(utf8);
    m_out += '"';
}

void JsonText::Latin1String(std::string_view bytes) {
    BeforeValue();
    m_out += '"';
    // One pass: runs of printable ASCII are appended in one piece, each other byte becomes its
    // escape or its two UTF-8 bytes.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            continue;
        }
        m_out.append(bytes.substr(runStart, i - runStart));
        if (byte >= 0x80) {
            m_out += static_cast<char>(0xC0 | (byte >> 6));
            m_out += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            EscapedByte(bytes[i]);
        }
        runStart = i + 1;
    }
    m_out.append(bytes.substr(runStart));
    m_out += '"';
}

// Text without anything to escape, which is nearly all of it, is appended in one piece.
void JsonText::Escaped(std::string_view text) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == '"' || byte == '\\') {
            m_out.append(text.substr(runStart, i - runStart));
            EscapedByte(text[i]);
            runStart = i + 1;
        }
    }
    m_out.append(text.substr(runStart));
}

// The escapes nlohmann::json writes: the short forms where JSON has them, \u00xx in lower-case
// hexadecimal for the other control characters, everything else as it is.
void JsonText::EscapedByte(char byte) {
    switch (byte) {
        case '"':
            m_out += "\\\"";
            return;
        case '\\':
            m_out += "\\\\";
            return;
        case '\b':
            m_out += "\\b";
            return;
        case '\f':
            m_out += "\\f";
            return;
        case '\n':
            m_out += "\\n";
            return;
        case '\r':
            m_out += "\\r";
            return;
        case '\t':
            m_out += "\\t";
            return;
        default:
            break;
    }
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20) {
        constexpr std::string_view kHex = "0123456789abcdef";
        m_out += "\\u00";
        m_out += kHex[code >> 4];
        m_out += kHex[code & 0x0F];
        return;
    }
    m_out += byte;
}

void JsonText::Bool(bool value) {
    BeforeValue();
    m_out += value ? "true" : "false";
}

void JsonText::Integer(std::int64_t value) {
    BeforeValue();
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    m_out.append(digits.data(), end);
}

void JsonText::Written(std::string_view json) {
    BeforeValue();
    m_out.append(json);
}

// A whole number that a double holds exactly is written as that integer, as ValueJson makes it;
// a fraction of a size that frames carry as the shortest decimal that reads back the same, in
// fixed notation, which is what nlohmann::json writes for it too; any other number is left to
// nlohmann::json itself, whose notation changes with the exponent.
void JsonText::Value(std::optional<double> value) {
    if (!value) {
        BeforeValue();
        m_out += "null";
        return;
    }
    const double magnitude = std::fabs(*value);
    if (std::trunc(*value) == *value && magnitude <= kLargestExactWhole) {
        Integer(static_cast<std::int64_t>(*value));
        return;
    }
    if (std::trunc(*value) == *value || magnitude < kSmallestFixed || magnitude >= kLargestFixed) {
        BeforeValue();
        m_out += ValueJson(value).dump();
        return;
    }
    BeforeValue();
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *value,
                                   std::chars_format::fixed)
                         .ptr;
    m_out.append(digits.data(), end);
}

}  // namespace telvix::encode
