// The window's command line and what it makes of the port list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MonitorApp.h"
#include "app/process/Options.h"
#include "tests/args/UsageError.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::app {
namespace {

using Arguments = std::vector<std::string>;

TEST(AppCommandLineTest, OptionsThatOpenTheWindow) {
    struct Case {
        Arguments arguments;
        bool demo;
        Arguments ports;
        std::string session = {};
    };
    for (const Case& c : {
             Case{{}, false, {}},
             Case{{"--demo"}, true, {}},
             Case{{"--port", "/dev/pts/3"}, false, {"/dev/pts/3"}},
             Case{{"--port=/tmp/a", "--demo", "--port", "ttyUSB0"}, true, {"/tmp/a", "ttyUSB0"}},
             Case{{"drive.telvix"}, false, {}, "drive.telvix"},
             Case{{"--port", "/dev/pts/3", "/tmp/a b.telvix"},
                  false,
                  {"/dev/pts/3"},
                  "/tmp/a b.telvix"},
         }) {
        const AppCommandLine parsed = ParseAppCommandLine(c.arguments);
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.options->demo, c.demo);
        EXPECT_EQ(parsed.options->ports, c.ports);
        EXPECT_EQ(parsed.options->session, c.session);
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
    EXPECT_EQ(remote.url->port, 8883);
    EXPECT_EQ(remote.url->prefix, "fleet/van-3");
    EXPECT_EQ(remote.caFile, "ca.pem");
    EXPECT_EQ(remote.certFile, "c.pem");
    EXPECT_EQ(remote.keyFile, "k.pem");
    EXPECT_EQ(remote.passwordFile, "secret");
    EXPECT_FALSE(ParseAppCommandLine({}).options->remote.url.has_value());
}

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

class AppCommandLineMistake : public ::testing::TestWithParam<Mistake> {};

// Qt's own options (-platform and the like) are mistakes too: the toolkit gets no arguments.
TEST_P(AppCommandLineMistake, EndsWithStatus2AndOneLineAndNoWindow) {
    const AppCommandLine parsed = ParseAppCommandLine(GetParam().arguments);
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_TRUE(test::IsUsageError(parsed.exitCode, parsed.output, parsed.error, "telvix",
                                   GetParam().word));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, AppCommandLineMistake,
    ::testing::Values(Mistake{{"--port"}, "--port"}, Mistake{{"--port", ""}, "--port"},
                      Mistake{{"--port="}, "--port"}, Mistake{{"--port", "--demo"}, "--port"},
                      Mistake{{"--bogus"}, "--bogus"}, Mistake{{"ttyUSB0"}, "ttyUSB0"},
                      Mistake{{"drive.bin"}, "drive.bin"}, Mistake{{".telvix"}, ".telvix"},
                      Mistake{{"drive\n.bin"}, "drive\\x0a.bin"}, Mistake{{"--demo=1"}, "--demo"},
                      Mistake{{"-platform", "xcb"}, "-platform"},
                      Mistake{{"--mqtt", "mqtt://127.0.0.1"}, "--mqtt"},
                      Mistake{{"--mqtt", "http://127.0.0.1/van"}, "--mqtt"},
                      Mistake{{"--mqtt-ca", "ca.pem"}, "--mqtt"},
                      Mistake{{"--mqtt-password-file", "p"}, "--mqtt"},
                      Mistake{{"--mqtt", "mqtt://127.0.0.1/van", "--allow-commands"},
                              "--allow-commands"}));

// The program itself: the message reaches standard error and the status the shell, with no
// display needed.
TEST(AppProgram, ReportsAUsageErrorWithStatus2) {
    const test::Finished run = test::RunToEnd({TELVIX_EXECUTABLE, "--bogus"});
    EXPECT_TRUE(test::IsUsageError(run.status, run.output, run.errors, "telvix", "--bogus"));
    EXPECT_EQ(run.errors, "telvix: unknown option '--bogus' (see telvix --help)\n");
}

TEST(PortArgumentTest, PathsBecomeAbsoluteAndNamesStayNames) {
    struct Case {
        const char* argument;
        const char* entry;
    };
    for (const Case& c : {Case{"/dev/pts/3", "/dev/pts/3"}, Case{"ttyUSB0", "ttyUSB0"},
                          Case{"./link", "/home/op/link"}, Case{"dev/x", "/home/op/dev/x"}}) {
        EXPECT_EQ(ResolvePortArgument(c.argument, "/home/op"), c.entry);
    }
    EXPECT_EQ(ResolvePortArgument("./link", "/"), "/link");
}

TEST(PortArgumentTest, DemoPortIsListedAfterTheGivenOnesAndSelected) {
    const LinkOptions link =
        LinkOptionsFor(AppOptions{.demo = true, .ports = {"./a", "/dev/b"}}, "/dev/pts/9", "/w");
    EXPECT_EQ(link.extraPorts, (Arguments{"/w/a", "/dev/b", "/dev/pts/9"}));
    EXPECT_EQ(link.selectAtStartUp, "/dev/pts/9");
    EXPECT_TRUE(LinkOptionsFor(AppOptions{}, "", "/w").extraPorts.empty());
}

}  // namespace
}  // namespace telvix::app
