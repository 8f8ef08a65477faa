// The window's command line and what it makes of the port list.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "app/MonitorApp.h"
#include "app/process/Options.h"
#include "session/SessionWriter.h"
#include "tests/args/UsageError.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::app {
namespace {

using Arguments = std::vector<std::string>;

// Accepted command lines give options, with both the output and the error left empty. The cases
// cover a repeated --port in both its spellings, whose values keep their order, and a recording
// named by a bare argument whatever its extension, even with a space in the path.
TEST(AppCommandLineTest, OptionsThatOpenTheWindow) {
    struct Case {
        Arguments arguments;
        bool demo;
        Arguments ports;
        // The default lets the cases without a recording leave the member out.
        std::string recording = {};
    };
    for (const Case& c : {
             Case{{}, false, {}},
             Case{{"--demo"}, true, {}},
             Case{{"--port", "/dev/pts/3"}, false, {"/dev/pts/3"}},
             Case{{"--port=/tmp/a", "--demo", "--port", "ttyUSB0"}, true, {"/tmp/a", "ttyUSB0"}},
             Case{{"drive.telvix"}, false, {}, "drive.telvix"},
             Case{{"s.db"}, false, {}, "s.db"},
             Case{{"capture.bin"}, false, {}, "capture.bin"},
             Case{{"--port", "/dev/pts/3", "/tmp/a b.telvix"},
                  false,
                  {"/dev/pts/3"},
                  "/tmp/a b.telvix"},
         }) {
        const AppCommandLine parsed = ParseAppCommandLine(c.arguments);
        // The checks below dereference the options, so the test has to end here, with the parser's
        // message, when there are none.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.options->demo, c.demo);
        EXPECT_EQ(parsed.options->ports, c.ports);
        EXPECT_EQ(parsed.options->recording, c.recording);
        EXPECT_TRUE(parsed.output.empty());
        EXPECT_TRUE(parsed.error.empty());
    }
}

// The broker options are the monitor's, read by the same table.
TEST(AppCommandLineTest, ARemoteVehicleWithItsBrokerOptions) {
    const AppCommandLine parsed = ParseAppCommandLine(
        {"--mqtt", "mqtts://ops@broker.example/fleet/van-3", "--mqtt-ca", "ca.pem", "--mqtt-cert",
         "c.pem", "--mqtt-key", "k.pem", "--mqtt-password-file", "secret"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    const publish::PublishOptions& remote = parsed.options->remote;
    ASSERT_TRUE(remote.url.has_value());
    EXPECT_TRUE(remote.url->tls);
    EXPECT_EQ(remote.url->user, "ops");
    EXPECT_EQ(remote.url->host, "broker.example");
    // The URL names no port, so the expected one follows from its scheme: 8883 is the standard
    // port for MQTT over TLS.
    EXPECT_EQ(remote.url->port, 8883);
    // The prefix is the whole path after the host without its leading slash, inner slashes
    // included.
    EXPECT_EQ(remote.url->prefix, "fleet/van-3");
    EXPECT_EQ(remote.caFile, "ca.pem");
    EXPECT_EQ(remote.certFile, "c.pem");
    EXPECT_EQ(remote.keyFile, "k.pem");
    EXPECT_EQ(remote.passwordFile, "secret");
    // Without --mqtt the remote options are still there, but hold no URL; that is how a local
    // start is told from a remote one.
    EXPECT_FALSE(ParseAppCommandLine({}).options->remote.url.has_value());
}

// Both requests end without options, just as a mistake does. The exit code 0 and the text in
// output, rather than in error, tell them apart.
TEST(AppCommandLineTest, HelpAndVersionPrintAndEndWithSuccess) {
    const AppCommandLine help = ParseAppCommandLine({"--help"});
    EXPECT_FALSE(help.options.has_value());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--demo"), std::string::npos);
    EXPECT_NE(help.output.find("--port"), std::string::npos);

    const AppCommandLine version = ParseAppCommandLine({"--version"});
    EXPECT_FALSE(version.options.has_value());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "telvix 1.62\n");
}

using Mistake = test::UsageCase;

// One run for each wrong command line; the parameter carries the arguments and the word that goes
// to the usage error check.
class AppCommandLineMistake : public ::testing::TestWithParam<Mistake> {};

// Qt's own options (-platform and the like) are mistakes too: the toolkit gets no arguments.
TEST_P(AppCommandLineMistake, EndsWithStatus2AndOneLineAndNoWindow) {
    const AppCommandLine parsed = ParseAppCommandLine(GetParam().arguments);
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_TRUE(test::IsUsageError(parsed.exitCode, parsed.output, parsed.error, "telvix",
                                   GetParam().word));
}

// The --port cases are a missing value, an empty one in both spellings, and another option
// standing where the value belongs. A second recording is refused by its own name, "b.bin". The
// --mqtt cases are a URL without a prefix, a scheme that is not MQTT, and broker options given
// without a broker, which point at the absent --mqtt. The monitor takes --allow-commands, but the
// window does not.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, AppCommandLineMistake,
    ::testing::Values(Mistake{{"--port"}, "--port"}, Mistake{{"--port", ""}, "--port"},
                      Mistake{{"--port="}, "--port"}, Mistake{{"--port", "--demo"}, "--port"},
                      Mistake{{"--bogus"}, "--bogus"}, Mistake{{"a.bin", "b.bin"}, "b.bin"},
                      Mistake{{"--demo=1"}, "--demo"}, Mistake{{"-platform", "xcb"}, "-platform"},
                      Mistake{{"--mqtt", "mqtt://127.0.0.1"}, "--mqtt"},
                      Mistake{{"--mqtt", "http://127.0.0.1/van"}, "--mqtt"},
                      Mistake{{"--mqtt-ca", "ca.pem"}, "--mqtt"},
                      Mistake{{"--mqtt-password-file", "p"}, "--mqtt"},
                      Mistake{{"--mqtt", "mqtt://127.0.0.1/van", "--allow-commands"},
                              "--allow-commands"}));

// The program itself: the message reaches standard error and the status the shell, with no
// display needed.
TEST(AppProgram, ReportsAUsageErrorWithStatus2) {
    // This runs the built executable as a child process, so it also covers the way from the
    // parser's result to the real streams and exit status, which the tests above cannot see.
    const test::Finished run = test::RunToEnd({TELVIX_EXECUTABLE, "--bogus"});
    EXPECT_TRUE(test::IsUsageError(run.status, run.output, run.errors, "telvix", "--bogus"));
    EXPECT_EQ(run.errors, "telvix: unknown option '--bogus' (see telvix --help)\n");
}

// Builds options with just the two members that the choice of a virtual module is tested with.
AppOptions Opening(std::string recording, bool demo = false) {
    AppOptions options;
    options.recording = std::move(recording);
    options.demo = demo;
    return options;
}

// A recording is told by its content, as telvix-cli tells it: a session whatever its name
// replays in the window, a raw capture whatever its name plays through a virtual module.
TEST(RecordingArgumentTest, TheContentTellsASessionFromACapture) {
    // The folder and the files in it are deleted when the test ends. The names mislead on purpose:
    // the session is called "s.db" and the raw capture ends in ".telvix", so a choice made by
    // extension would fail.
    QTemporaryDir folder;
    const std::string session = folder.filePath("s.db").toStdString();
    session::SessionWriter writer;
    ASSERT_TRUE(writer.Create(session, {}));
    // The session holds no data, yet must count as one; it is closed first so that the file is
    // finished before it is examined.
    ASSERT_TRUE(writer.Close());
    const std::string capture = folder.filePath("capture.telvix").toStdString();
    // The temporary stream is destroyed at the end of the statement, which writes the bytes out
    // before the file is read.
    std::ofstream(capture, std::ios::binary) << "SJ045 Z0000";
    const std::string missing = folder.filePath("missing.bin").toStdString();
    struct Case {
        AppOptions options;
        bool module;   // a virtual module runs
        bool replay;   // ... playing the capture, once the window opens its port
        bool problem;  // the capture cannot be played
    };
    // Neither an empty recording nor a session needs a module, while --demo alone runs one without
    // a replay. A capture is replayed with or without --demo, and a missing file gives a problem
    // and no module.
    const Case cases[] = {
        {Opening(""), false, false, false},          {Opening("", true), true, false, false},
        {Opening(session), false, false, false},     {Opening(capture), true, true, false},
        {Opening(capture, true), true, true, false}, {Opening(missing), false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message from one cannot pass for a problem in
        // the next.
        std::string problem;
        const std::optional<sim::RunnerOptions> module = VirtualModuleFor(c.options, problem);
        EXPECT_EQ(module.has_value(), c.module) << c.options.recording;
        // A case without a module counts as no replay, and the module is not dereferenced then.
        EXPECT_EQ(module && module->replay, c.replay) << c.options.recording;
        // Waiting for a reader goes with the replay: a module that plays a capture waits, the
        // plain demo module does not.
        EXPECT_EQ(module && module->waitForReader, c.replay) << c.options.recording;
        EXPECT_EQ(!problem.empty(), c.problem) << c.options.recording << ": " << problem;
    }
}

// A slash makes the argument a path. "dev/x" is therefore taken from the working directory, giving
// "/home/op/dev/x", while "ttyUSB0" has none and stays a name. A leading "./" is dropped when the
// path is joined.
TEST(PortArgumentTest, PathsBecomeAbsoluteAndNamesStayNames) {
    struct Case {
        const char* argument;
        const char* entry;
    };
    for (const Case& c : {Case{"/dev/pts/3", "/dev/pts/3"}, Case{"ttyUSB0", "ttyUSB0"},
                          Case{"./link", "/home/op/link"}, Case{"dev/x", "/home/op/dev/x"}}) {
        EXPECT_EQ(ResolvePortArgument(c.argument, "/home/op"), c.entry);
    }
    // The root already ends in a slash, so joining must not add a second one and give "//link".
    EXPECT_EQ(ResolvePortArgument("./link", "/"), "/link");
}

TEST(PortArgumentTest, DemoPortIsListedAfterTheGivenOnesAndSelected) {
    const LinkOptions link =
        LinkOptionsFor(AppOptions{.demo = true, .ports = {"./a", "/dev/b"}}, "/dev/pts/9", "/w");
    // Relative paths are resolved against "/w" before they are listed, so "./a" appears as "/w/a",
    // and the demo port comes last.
    EXPECT_EQ(link.extraPorts, (Arguments{"/w/a", "/dev/b", "/dev/pts/9"}));
    EXPECT_EQ(link.selectAtStartUp, "/dev/pts/9");
    // An empty demo port means that there is none; it must not become an empty entry in the list.
    EXPECT_TRUE(LinkOptionsFor(AppOptions{}, "", "/w").extraPorts.empty());
}

// The list keeps its entries in name order, so the port to open is named, not the first entry:
// "ttyUSB3" sorts after a discovered "ttyS0".
TEST(PortArgumentTest, TheFirstGivenPortIsSelected) {
    // Without a demo port the first argument wins, here "ttyUSB3", although "/w/a" is given as
    // well.
    const LinkOptions link =
        LinkOptionsFor(AppOptions{.demo = false, .ports = {"ttyUSB3", "./a"}}, "", "/w");
    EXPECT_EQ(link.selectAtStartUp, "ttyUSB3");
    // With no port given, nothing is named for selection at start-up.
    EXPECT_TRUE(LinkOptionsFor(AppOptions{}, "", "/w").selectAtStartUp.empty());
}

}  // namespace
}  // namespace telvix::app
