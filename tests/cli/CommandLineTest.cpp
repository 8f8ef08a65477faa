/*
 * Checks how the arguments of telvix-cli become settings or a message. Most tests call
 * ParseCliCommandLine directly: on success its result holds the settings of the chosen subcommand,
 * otherwise settings is empty and exitCode, output and error say how to end. Usage errors are
 * listed in a table and judged by IsUsageError, which they share with the tests of the general
 * parser. One test runs the built program, to show that message and status really leave the
 * process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "tests/args/UsageError.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::cli {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, ReadsEachSubcommandsSettings) {
    const auto decode = ParseCliCommandLine({"decode", "capture.bin"});
    // The settings are dereferenced next, so a failed parse has to end the test here.
    ASSERT_TRUE(decode.settings);
    // std::get throws if another subcommand's settings are held, so this checks the chosen kind
    // along with the file.
    EXPECT_EQ(std::get<DecodeSettings>(*decode.settings).file, "capture.bin");

    const auto monitor = ParseCliCommandLine(
        {"monitor", "--port", "/dev/pts/4", "--format", "csv", "--record", "out.bin"});
    ASSERT_TRUE(monitor.settings);
    const auto& monitorSettings = std::get<MonitorSettings>(*monitor.settings);
    EXPECT_EQ(monitorSettings.port, "/dev/pts/4");
    EXPECT_EQ(monitorSettings.format, OutputFormat::Csv);
    EXPECT_EQ(monitorSettings.recordPath, "out.bin");

    // Without --format and --record the format is Jsonl and the record path is empty.
    const auto plain = ParseCliCommandLine({"monitor", "--port", "ttyUSB0"});
    ASSERT_TRUE(plain.settings);
    EXPECT_EQ(std::get<MonitorSettings>(*plain.settings).format, OutputFormat::Jsonl);
    EXPECT_EQ(std::get<MonitorSettings>(*plain.settings).recordPath, "");

    ASSERT_TRUE(ParseCliCommandLine({"ports"}).settings);
    // For this subcommand only the kind of settings is checked, as the command line has nothing
    // else to carry.
    EXPECT_TRUE(std::holds_alternative<PortsSettings>(*ParseCliCommandLine({"ports"}).settings));
}

TEST(CommandLine, ReadsTheSessionOptionsAndCommands) {
    // The suffixes count in powers of 1024: "64k" is 65536 and "10M" is 10485760. "2G" is
    // 2147483648, one more than a signed 32-bit number holds, hence the ULL in its product.
    const struct {
        const char* size;
        std::uint64_t bytes;
    } sizes[] = {{"4096", 4096},
                 {"64k", 64 * 1024},
                 {"10M", 10 * 1024 * 1024},
                 {"2G", 2ULL * 1024 * 1024 * 1024}};
    for (const auto& size : sizes) {
        // --session has to be there, because --max-size without it is a usage error, as the table
        // further down shows.
        const auto monitor = ParseCliCommandLine(
            {"monitor", "--port", "ttyUSB0", "--session", "a.telvix", "--max-size", size.size});
        ASSERT_TRUE(monitor.settings) << monitor.error;
        const auto& settings = std::get<MonitorSettings>(*monitor.settings);
        EXPECT_EQ(settings.sessionPath, "a.telvix");
        EXPECT_EQ(settings.maxSize, size.bytes) << size.size;
    }

    // The two bounds use the two forms of a time: "90s" becomes a duration since the start, while
    // the date is kept as text with a mark that it is UTC.
    const auto exported = ParseCliCommandLine(
        {"export", "a.telvix", "--format", "csv", "--from", "90s", "--to", "2026-12-15T13:40:00Z"});
    ASSERT_TRUE(exported.settings) << exported.error;
    const auto& exportSettings = std::get<ExportSettings>(*exported.settings);
    EXPECT_EQ(exportSettings.file, "a.telvix");
    EXPECT_EQ(exportSettings.format, OutputFormat::Csv);
    // Both bounds are optional and are dereferenced below.
    ASSERT_TRUE(exportSettings.from && exportSettings.to);
    EXPECT_EQ(exportSettings.from->sinceStart, std::chrono::seconds(90));
    EXPECT_EQ(exportSettings.to->text, "2026-12-15T13:40:00Z");
    EXPECT_TRUE(exportSettings.to->utc);
    const auto plainExport = ParseCliCommandLine({"export", "a.telvix"});
    ASSERT_TRUE(plainExport.settings);
    EXPECT_EQ(std::get<ExportSettings>(*plainExport.settings).format, OutputFormat::Jsonl);

    const auto info = ParseCliCommandLine({"info", "a.telvix"});
    ASSERT_TRUE(info.settings);
    EXPECT_EQ(std::get<InfoSettings>(*info.settings).file, "a.telvix");
}

TEST(CommandLine, ReadsEverySendCommandWithThePortBeforeOrAfterIt) {
    const struct {
        Arguments arguments;
        ModuleCommand command;
        // Stays 0 for the commands that take no number.
        std::uint32_t program;
        bool verbose;
    } cases[] = {
        {{"send", "--port", "/dev/x", "read-program"}, ModuleCommand::ReadProgram, 0, false},
        {{"send", "read-program", "--port", "/dev/x"}, ModuleCommand::ReadProgram, 0, false},
        {{"send", "--port", "/dev/x", "write-program", "456"},
         ModuleCommand::WriteProgram,
         456,
         false},
        {{"send", "write-program", "999", "--port", "/dev/x", "-v"},
         ModuleCommand::WriteProgram,
         999,
         true},
        {{"send", "--port", "/dev/x", "reset"}, ModuleCommand::Reset, 0, false},
        {{"send", "--port", "/dev/x", "--verbose", "clear-b"}, ModuleCommand::ClearB, 0, true},
        {{"send", "--port", "/dev/x", "clear-f"}, ModuleCommand::ClearF, 0, false},
        {{"send", "clear-d", "--port=/dev/x"}, ModuleCommand::ClearD, 0, false},
    };
    for (const auto& test : cases) {
        // The rows put --port before the command, after it, after its number, or joined by "=",
        // and all must give the same port.
        const CliCommandLine parsed = ParseCliCommandLine(test.arguments);
        ASSERT_TRUE(parsed.settings) << test.arguments[1] << ": " << parsed.error;
        const auto& send = std::get<SendSettings>(*parsed.settings);
        EXPECT_EQ(send.port, "/dev/x");
        EXPECT_EQ(send.command, test.command) << test.arguments[1];
        EXPECT_EQ(send.program, test.program) << test.arguments[1];
        EXPECT_EQ(send.verbose, test.verbose) << test.arguments[1];
    }
}

using test::UsageCase;

// Runs its one test once for each row of the table below.
class CommandLineUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLineUsageError, EndsWithStatus2AndOneLineNamingTheWord) {
    const CliCommandLine parsed = ParseCliCommandLine(GetParam().arguments);
    EXPECT_FALSE(parsed.settings);
    // IsUsageError accepts a colon or a blank after the program's name, so messages that start
    // with "telvix-cli monitor:" pass as well.
    EXPECT_TRUE(test::IsUsageError(parsed.exitCode, parsed.output, parsed.error, "telvix-cli",
                                   GetParam().word));
}

// Where something is missing, the word is its placeholder (COMMAND, FILE, NNN) or the option. A
// program number needs exactly three digits from 1 to 9: "102" fails for its zero, "12" and "1234"
// for their length, and " 123" because the blank is not skipped. "99999999999G" would be about
// 1.07e20 bytes, more than 64 bits hold. "0" and "10M" both come without --session, yet the first
// message names the bad value and the second the option.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, CommandLineUsageError,
    ::testing::Values(UsageCase{{}, "COMMAND"}, UsageCase{{"unknown"}, "unknown"},
                      UsageCase{{"--frobnicate"}, "--frobnicate"},
                      UsageCase{{"monitor", "--frobnicate", "--port", "/dev/x"}, "--frobnicate"},
                      UsageCase{{"monitor"}, "--port"}, UsageCase{{"monitor", "--port"}, "--port"},
                      UsageCase{{"monitor", "--port", ""}, "--port"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--format", "xml"}, "xml"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--format", "1"}, "1"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--port", "/dev/y"}, "--port"},
                      UsageCase{{"send", "--port", "/dev/x"}, "COMMAND"},
                      UsageCase{{"send", "read-program"}, "--port"},
                      UsageCase{{"send", "--verbose=1", "--port", "/dev/x", "reset"}, "--verbose"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program"}, "NNN"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", "102"}, "102"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", "12"}, "12"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", "1234"}, "1234"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", "-12"}, "-12"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", "1a3"}, "1a3"},
                      UsageCase{{"send", "--port", "/dev/x", "write-program", " 123"}, " 123"},
                      UsageCase{{"send", "--port", "/dev/x", "fly"}, "fly"},
                      UsageCase{{"decode", "a.bin", "b.bin"}, "b.bin"},
                      UsageCase{{"ports", "extra"}, "extra"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--max-size", "0"}, "0"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--max-size", "12T"}, "12T"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--max-size", "k"}, "k"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--max-size", "99999999999G"},
                                "99999999999G"},
                      UsageCase{{"monitor", "--port", "/dev/x", "--max-size", "10M"}, "--max-size"},
                      UsageCase{{"export"}, "FILE"}, UsageCase{{"info"}, "FILE"},
                      UsageCase{{"export", "a.telvix", "--format", "xml"}, "xml"}));

TEST(CommandLine, SaysWhatAProgramNumberNeeds) {
    // The table checks only that the word is quoted; this checks that the message also states the
    // rule.
    EXPECT_NE(ParseCliCommandLine({"send", "--port", "p", "write-program", "102"})
                  .error.find("three digits, each 1 to 9, not '102'"),
              std::string::npos);
}

// The program itself: the message reaches standard error and the status the shell.
TEST(CommandLine, TheProgramReportsAUsageErrorWithStatus2) {
    // TELVIX_CLI is the path of the built program, given to the test by the build.
    const test::Finished run = test::RunToEnd({TELVIX_CLI, "monitor", "--frobnicate"});
    EXPECT_TRUE(
        test::IsUsageError(run.status, run.output, run.errors, "telvix-cli", "--frobnicate"));
    // The full text is compared: the subcommand has to appear at the start and again in the hint,
    // so the user is sent to the help that lists its options.
    EXPECT_EQ(
        run.errors,
        "telvix-cli monitor: unknown option '--frobnicate' (see telvix-cli monitor --help)\n");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatus0) {
    // Several rows leave out something required, such as the port of monitor or the number of
    // write-program. A request for help comes before those checks.
    for (const Arguments& arguments :
         {Arguments{"--help"}, Arguments{"monitor", "--help"}, Arguments{"send", "--help"},
          Arguments{"send", "--port", "p", "write-program", "--help"}, Arguments{"--version"}}) {
        const CliCommandLine parsed = ParseCliCommandLine(arguments);
        // Empty settings alone do not mean failure: help and version leave them empty too, and
        // only the exit code tells the cases apart.
        EXPECT_FALSE(parsed.settings);
        EXPECT_EQ(parsed.exitCode, kExitOk);
        EXPECT_FALSE(parsed.output.empty());
        EXPECT_TRUE(parsed.error.empty());
    }
    // The version is compared in full, so this line has to change along with it.
    EXPECT_EQ(ParseCliCommandLine({"--version"}).output, "telvix-cli 1.62\n");
    EXPECT_NE(ParseCliCommandLine({"monitor", "--help"}).output.find("csv"), std::string::npos);
    EXPECT_NE(ParseCliCommandLine({"--help"}).output.find("Exit status: 0 done"),
              std::string::npos);
}

}  // namespace
}  // namespace telvix::cli
