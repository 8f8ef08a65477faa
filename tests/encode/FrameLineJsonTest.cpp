// A frame's JSON line is written as text without a document; it must stay byte for byte what
// the document of the other events gives for the same frame, whatever the received bytes hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/TelemetryEvents.h"
#include "core/model/TelemetrySnapshot.h"
#include "encode/JsonEventWriter.h"
#include "encode/JsonState.h"
#include "encode/UtcTime.h"

using namespace telvix::core;

namespace telvix::encode {
namespace {

// The text is a std::string because one case holds a NUL, where a C string would end.
struct FrameCase {
    const char* name;
    std::string text;
    TelemetrySnapshot state;
};

// Builds the reference line through the JSON document. ordered_json keeps insertion order, so the
// members must be added in the order the writer emits them. The text is converted first because
// dump() throws on bytes that are not valid UTF-8.
std::string DocumentLine(const FrameEvent& event, EventTimeStamp stamp) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    if (stamp == EventTimeStamp::Utc) {
        line["time"] = FormatUtcMillis(event.time);
    }
    line["event"] = "frame";
    line["text"] = Latin1ToUtf8(event.text);
    line["state"] = StateJson(event.state);
    return line.dump() + '\n';
}

// Deals the values out to the fields in turn, starting over when the list runs out. The list must
// not be empty, as its size is the divisor.
TelemetrySnapshot WithValues(const std::vector<std::optional<double>>& values) {
    TelemetrySnapshot state;
    for (std::size_t i = 0; i < state.fields.size(); ++i) {
        state.fields[i].value = values[i % values.size()];
        state.fields[i].text.Assign("12.5");
    }
    return state;
}

// The byte counter runs on from field to field: the first gets 0 to 7, the second 8 to 15. It
// stands at 8, 16 and 24 after the first three fields, so every third one is Malformed.
TelemetrySnapshot WithEveryByte() {
    TelemetrySnapshot state;
    int next = 0;
    for (FieldSnapshot& field : state.fields) {
        std::string text;
        for (int i = 0; i < 8; ++i, ++next) {
            text += static_cast<char>(next % 256);
        }
        field.text.Assign(text);
        field.look = next % 3 == 0 ? FieldLook::Malformed : FieldLook::Inactive;
    }
    // Characters JSON must escape (quote, backslash, control byte) stand beside ones it need not
    // (slash, 0x7f) and a byte above ASCII.
    state.programReadback.Assign("\"\\\x7f\xff\x01/");
    state.fuelLevelUnit = LevelUnit::Litres;
    state.harvestActive = true;
    state.crcErrors = std::numeric_limits<int>::max();
    // Even LEDs and odd lamps are on, so on and off alternate within both groups.
    for (std::size_t i = 0; i < state.leds.size(); i += 2) {
        state.leds[i] = true;
    }
    for (std::size_t i = 1; i < state.lamps.size(); i += 2) {
        state.lamps[i] = true;
    }
    return state;
}

TEST(FrameLineJsonTest, IsTheDocumentsLineByteForByte) {
    // The numbers include both zeros, exponents in both directions, and 2^53 with the next double
    // after it. The last text is given its length, 8, because it begins with a NUL.
    const std::vector<FrameCase> cases{
        {"empty state", "", TelemetrySnapshot{}},
        {"frame text", "S000000 P00000000 H1234 G045.5 B000123.45 Z1A2B", TelemetrySnapshot{}},
        {"whole, fractional and missing values", "H0001",
         WithValues({std::nullopt, 0.0, -0.0, 1500.0, -42.0, 12.5, 0.1, 123.45, 12345.678, -0.001,
                     1e-7, 1e20, 9007199254740992.0, 9007199254740994.0, 1.0 / 3.0})},
        {"every byte value, quotes and escapes", std::string("\x00\x1f\"\\\x80\xff\t\n", 8),
         WithEveryByte()},
    };
    for (const FrameCase& frame : cases) {
        for (const EventTimeStamp stamp : {EventTimeStamp::Omitted, EventTimeStamp::Utc}) {
            const FrameEvent event{std::chrono::milliseconds(1'765'000'000'123), frame.text,
                                   frame.state};
            std::ostringstream out;
            JsonEventWriter writer(out, stamp);
            writer.OnFrame(event);
            // A second line through the same writer starts afresh from its kept storage.
            writer.OnFrame(event);
            const std::string expected = DocumentLine(event, stamp);
            EXPECT_EQ(out.str(), expected + expected)
                << frame.name << (stamp == EventTimeStamp::Utc ? ", stamped" : "");
        }
    }
}

// The decimals a frame carries (up to three places, as the module sends them), and their
// neighbours, are written with the same digits as the document's numbers.
TEST(FrameLineJsonTest, WritesDecimalsWithTheDocumentsDigits) {
    // The step of 7 shares no factor with 10, so every last digit occurs. For 7 the scales give
    // 0.7, 0.07 and 0.007.
    std::vector<std::optional<double>> values;
    for (int whole = 0; whole < 40'000; whole += 7) {
        for (const double scale : {10.0, 100.0, 1000.0}) {
            const double value = whole / scale;
            values.push_back(value);
            values.push_back(-value);
            // The next double up differs only in its last bit and needs many more digits, so
            // output rounded to three places would fail here.
            values.push_back(std::nextafter(value, 1e300));
        }
    }
    // Edges of size and precision: a half just below 1e15, which a double still holds exactly,
    // then 0.001 and a value just under it that needs six places.
    values.push_back(1e15 - 0.5);
    values.push_back(1e-3);
    values.push_back(0.000999);
    TelemetrySnapshot state;
    // Each pass fills all fields with the next run of values. The remainder wraps the last, partly
    // filled pass round to the start of the list. A failure names only the first value of its
    // pass.
    for (std::size_t first = 0; first < values.size(); first += state.fields.size()) {
        for (std::size_t i = 0; i < state.fields.size(); ++i) {
            state.fields[i].value = values[(first + i) % values.size()];
        }
        const FrameEvent event{EventTime{}, "H0001", state};
        std::ostringstream out;
        JsonEventWriter writer(out);
        writer.OnFrame(event);
        ASSERT_EQ(out.str(), DocumentLine(event, EventTimeStamp::Omitted)) << *values[first];
    }
}

}  // namespace
}  // namespace telvix::encode
