#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvix::encode {

// Doubles hold every whole number up to 2^53 exactly; JSON is written with those as integers.
inline constexpr double kLargestExactWhole = 9007199254740992.0;

// Writes JSON text straight into a string, with the same bytes that nlohmann::json's dump()
// gives for the same values (compact, keys in the order written, strings escaped alike), but
// without building a document first: a frame's line is written thousands of times a second
// under a flood, and the document's allocations cost far more than the text.
class JsonText {
  public:
    explicit JsonText(std::string& out) : m_out(out) {}

    void BeginObject();
    void EndObject();
    // The key of the next value in the open object.
    void Key(std::string_view key);

    // A UTF-8 string.
    void String(std::string_view utf8);
    // ISO-8859-1 bytes, written as the UTF-8 of the same code points.
    void Latin1String(std::string_view bytes);
    void Bool(bool value);
    void Integer(std::int64_t value);
    // A field's value as ValueJson gives it: a whole number as an integer, null for none.
    void Value(std::optional<double> value);
    // Text this class wrote before (a value, or one or more members of the open object),
    // placed as a whole after a comma where one is due.
    void Written(std::string_view json);

  private:
    void BeforeValue();
    void Escaped(std::string_view text);
    void EscapedByte(char byte);

    std::string& m_out;
    // A value written in the open object or array before, so the next one needs a comma.
    bool m_needsComma = false;
};

}  // namespace telvix::encode
