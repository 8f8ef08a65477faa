// The command-line output stays what it was before the fields got their numeric values: the
// golden files were written by the tool before that change, and today's output with the
// "value" keys and value.<field> columns taken out must match them byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/model/TelemetryField.h"
#include "core/protocol/MonotonicClock.h"
#include "encode/CsvEventWriter.h"
#include "encode/JsonState.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/TextLines.h"

namespace telvix::cli {
namespace {

using test::Lines;

using Json = nlohmann::ordered_json;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CSV records, each up to its line break outside quotes (a quoted value may hold line breaks).
std::vector<std::string> SplitRecords(const std::string& csv) {
    std::vector<std::string> records;
    std::string record;
    bool quoted = false;
    for (char c : csv) {
        if (c == '\n' && !quoted) {
            records.push_back(record);
            record.clear();
            continue;
        }
        quoted = c == '"' ? !quoted : quoted;
        record += c;
    }
    EXPECT_TRUE(record.empty()) << "unterminated last record";
    return records;
}

// The record without its last `count` columns; those hold numbers or nothing, never a comma
// or a quote, so their separators are the last commas of the record.
std::string WithoutLastColumns(std::string record, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = record.rfind(',');
        EXPECT_NE(comma, std::string::npos);
        record.erase(comma);
    }
    return record;
}

struct GoldenCase {
    std::string name;
    std::string input;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Golden(const GoldenCase& c, const std::string& extension) {
    return std::string(TELVIX_GOLDEN_DIR) + "/" + c.name + extension;
}

class GoldenOutputTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutputTest, DecodeWritesTheSameLinesWithAValueAfterEachLook) {
    const test::Finished run = test::RunToEnd({TELVIX_CLI, "decode", GetParam().input});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = Lines(run.output);
    const std::vector<std::string> golden = Lines(ReadFile(Golden(GetParam(), ".jsonl")));
    ASSERT_EQ(lines.size(), golden.size());
    ASSERT_FALSE(lines.empty());

    for (std::size_t i = 0; i < lines.size(); ++i) {
        Json event = Json::parse(lines[i]);
        if (event.contains("state")) {
            for (auto& [name, field] : event["state"]["fields"].items()) {
                ASSERT_EQ(field.size(), 3u) << name;
                ASSERT_EQ(std::next(field.begin(), 2).key(), "value") << name;
                const Json& value = field["value"];
                ASSERT_TRUE(value.is_null() || value.is_number()) << name;
                // No number without a well-formed text behind it.
                ASSERT_TRUE(value.is_null() || field["look"] == "ok") << name;
                field.erase("value");
            }
        }
        EXPECT_EQ(event.dump(), golden[i]) << "line " << i + 1;
    }
}

// The CSV writer fed in-process, as the monitor feeds it, without running timers.
std::string CsvOf(const std::string& bytes) {
    std::ostringstream out;
    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    encode::CsvEventWriter writer(out);
    core::ZeroClock clock;
    monitor.SetListener(writer, clock);
    for (char c : bytes) {
        monitor.OnByteReceived(static_cast<std::uint8_t>(c));
    }
    monitor.ClearListener();
    return out.str();
}

TEST_P(GoldenOutputTest, CsvHasTheSameColumnsFollowedByTheValues) {
    const std::vector<std::string> records = SplitRecords(CsvOf(ReadFile(GetParam().input)));
    const std::vector<std::string> golden = SplitRecords(ReadFile(Golden(GetParam(), ".csv")));
    ASSERT_EQ(records.size(), golden.size());
    ASSERT_FALSE(records.empty());

    std::string valueColumns;
    for (std::string_view name : core::kTelemetryFieldNames) {
        valueColumns += ",value." + std::string(name);
    }
    // The link columns came after the values, and are empty in every reception row.
    const std::string linkColumns = ",link_state,link_port,link_detail";
    EXPECT_TRUE(records[0].ends_with(valueColumns + linkColumns)) << records[0];
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) {
            EXPECT_TRUE(records[i].ends_with(",,,")) << "record " << i + 1;
        }
        EXPECT_EQ(WithoutLastColumns(records[i], core::kTelemetryFieldCount + 3), golden[i])
            << "record " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, GoldenOutputTest,
                         ::testing::Values(GoldenCase{"drive", TELVIX_SAMPLE},
                                           GoldenCase{"edge", TELVIX_GOLDEN_DIR "/edge.bin"},
                                           GoldenCase{"sim", TELVIX_GOLDEN_DIR "/sim.bin"}),
                         [](const auto& info) { return info.param.name; });

// Numbers as their decimal text suggests: whole numbers without a fraction, others in the
// shortest form that reads back as the same double.
TEST(ValueJsonTest, PrintsNumbersAsTheirTextSuggests) {
    const std::vector<std::pair<std::optional<double>, std::string>> cases{
        {1500.0, "1500"},     {850.0, "850"},   {-12.0, "-12"},         {-0.0, "0"},
        {12.5, "12.5"},       {0.1, "0.1"},     {1234.56, "1234.56"},   {123456.789, "123456.789"},
        {99999.9, "99999.9"}, {-12.5, "-12.5"}, {std::nullopt, "null"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(encode::ValueJson(value).dump(), text) << text;
    }
}

}  // namespace
}  // namespace telvix::cli
