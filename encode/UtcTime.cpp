/*
 * Converts between nanoseconds since the epoch and ISO 8601 text in UTC. Formatting floors the
 * time to milliseconds, splits it into a date and a time of day, and prints both; UtcMillisText
 * keeps the last result. Parsing walks one position through the text with small helpers that
 * advance it only on success, then checks ranges and leftovers before adding the parts up.
 */
#include "encode/UtcTime.h"

#include <charconv>
#include <cstdio>

namespace telvix::encode {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::sys_days;

// Reads exactly `width` digits at `pos`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t width) {
    // Checked before any character is read; on this or a non-digit, pos stays where it was.
    if (pos + width > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    pos += width;
    return value;
}

// Moves past one character if it is among the choices. At the end of the text or on another
// character pos stays put, so optional parts can be probed.
bool Expect(std::string_view text, std::size_t& pos, std::string_view choices) {
    if (pos < text.size() && choices.find(text[pos]) != std::string_view::npos) {
        ++pos;
        return true;
    }
    return false;
}

// Fractional seconds after the point, any number of digits, as nanoseconds.
std::optional<nanoseconds> Fraction(std::string_view text, std::size_t& pos) {
    long long value = 0;
    long long scale = 1'000'000'000;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // The first digit is worth 100,000,000 ns, so "123" gives 123,000,000. After nine digits
        // scale is 1, and further digits are passed over without adding anything.
        if (scale > 1) {
            scale /= 10;
            value += (text[pos] - '0') * scale;
        }
        ++pos;
    }
    if (pos == start) {
        return std::nullopt;
    }
    return nanoseconds(value);
}

}  // namespace

std::string FormatUtcMillis(nanoseconds sinceEpoch) {
    // Floor goes towards the past even before 1970: -1 ns becomes -1 ms, shown as
    // 1969-12-31T23:59:59.999Z, where a plain cast would give 1970.
    const auto millis = floor<milliseconds>(sinceEpoch);
    const sys_days day = floor<days>(std::chrono::sys_time<milliseconds>(millis));
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss<milliseconds> clock(millis - day.time_since_epoch());
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

const std::string& UtcMillisText::Of(nanoseconds sinceEpoch) {
    const std::int64_t millis = std::chrono::floor<std::chrono::milliseconds>(sinceEpoch).count();
    // The empty text marks that nothing was formatted yet; m_millis alone cannot, since its
    // initial 0 is a real time.
    if (m_text.empty() || millis != m_millis) {
        m_text = FormatUtcMillis(sinceEpoch);
        m_millis = millis;
    }
    return m_text;
}

std::optional<nanoseconds> ParseUtcTime(std::string_view text) {
    std::size_t pos = 0;
    const std::optional<int> year = Digits(text, pos, 4);
    const bool dash1 = Expect(text, pos, "-");
    const std::optional<int> month = Digits(text, pos, 2);
    const bool dash2 = Expect(text, pos, "-");
    const std::optional<int> day = Digits(text, pos, 2);
    const bool separator = Expect(text, pos, "T ");
    const std::optional<int> hour = Digits(text, pos, 2);
    const bool colon1 = Expect(text, pos, ":");
    const std::optional<int> minute = Digits(text, pos, 2);
    const bool colon2 = Expect(text, pos, ":");
    const std::optional<int> second = Digits(text, pos, 2);
    // The reads above run on after a failure, so no value may be dereferenced before this check.
    if (!year || !month || !day || !hour || !minute || !second || !dash1 || !dash2 || !separator ||
        !colon1 || !colon2) {
        return std::nullopt;
    }
    nanoseconds fraction{};
    if (Expect(text, pos, ".")) {
        const std::optional<nanoseconds> parsed = Fraction(text, pos);
        if (!parsed) {
            return std::nullopt;
        }
        fraction = *parsed;
    }
    // The result is ignored because the Z is optional; any other character left here fails the pos
    // check below.
    Expect(text, pos, "Z");
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // ok() rejects dates such as February 30, which must happen before the conversion to sys_days.
    // A leap second written as 60 is refused too.
    if (pos != text.size() || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return sys_days(date).time_since_epoch() + std::chrono::hours(*hour) +
           std::chrono::minutes(*minute) + std::chrono::seconds(*second) + fraction;
}

}  // namespace telvix::encode
