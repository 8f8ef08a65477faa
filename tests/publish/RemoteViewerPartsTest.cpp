// What a viewer makes of a published vehicle: the module's bytes from its event lines, and the
// remote request from each command frame the window's command sender writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/protocol/ModuleCommands.h"
#include "publish/ReceptionBytes.h"
#include "publish/RemoteCommandFrames.h"

using namespace telvix::core;

namespace telvix::publish {
namespace {

using Json = nlohmann::json;

// Runs each event line through ReceptionBytes and compares the whole result; an empty string is
// the expected answer for a line that yields no bytes.
TEST(ReceptionBytesTest, EachEventGivesTheBytesTheModuleSent) {
    // The expected bytes are a std::string, not a C string, because a reply can hold zero bytes:
    // without the explicit length 6, the one starting B6 40 00 would end after two bytes.
    struct Case {
        const char* line;
        std::string bytes;
    };
    const Case cases[] = {
        {R"({"id":1,"event":"frame","text":"S001500 H0000 Z3543","state":{}})",
         "S001500 H0000 Z3543"},
        // Received bytes above 127 were written as their ISO-8859-1 characters.
        {R"({"event":"frame","text":"S\u00b0\u00ffZ0000"})", "S\xb0\xffZ0000"},
        {R"({"event":"reply","log":"0xB6 0x41 0x01 0x02 0x03 0x7D ","program_readback":"123"})",
         std::string("\xb6\x41\x01\x02\x03\x7d", 6)},
        {R"({"event":"reply","log":"0xB6 0x40 0x00 0x00 0x00 0x76 "})",
         std::string("\xb6\x40\x00\x00\x00\x76", 6)},
        {R"({"event":"crc_error","crc_errors":3})", "SZ----"},
        // Nothing that is not the module's, or that lacks what it needs.
        {R"({"event":"link","state":"connected","port":"/dev/pts/1"})", ""},
        {R"({"event":"frame"})", ""},
        {R"({"event":"frame","text":"S\u20acZ"})", ""},
        {R"({"event":"reply","log":"0xB6 0x41"})", ""},
        {R"({"event":"reply","log":"0xB6 0x41 0x01 0x02 0x03 0xZZ "})", ""},
        {R"({"text":"S1Z0000"})", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ReceptionBytes(Json::parse(test.line)), test.bytes) << test.line;
    }
}

TEST(RemoteCommandFramesTest, EachCommandFrameBecomesItsRequest) {
    // Two levels of absence: no request at all means the frame stands for no command, while a
    // nullopt inside a request means a command without an argument.
    struct Case {
        CommandFrame frame;
        std::optional<CommandRequest> request;
    };
    // The last two cases give no request: one has the code 0x42, the other the read-program code
    // but a zero as its last byte.
    const Case cases[] = {
        {kReadProgramFrame, CommandRequest{"read-program", std::nullopt}},
        {kResetModuleFrame, CommandRequest{"reset", std::nullopt}},
        {kClearBFrame, CommandRequest{"clear-b", std::nullopt}},
        {kClearFFrame, CommandRequest{"clear-f", std::nullopt}},
        {kClearDFrame, CommandRequest{"clear-d", std::nullopt}},
        {WriteProgramFrame(789), CommandRequest{"write-program", "789"}},
        {WriteProgramFrame(111), CommandRequest{"write-program", "111"}},
        // The remote side checks the number as `send` does.
        {WriteProgramFrame(105), CommandRequest{"write-program", "105"}},
        {MakeCommandFrame(0x42, 1, 2, 3), std::nullopt},
        {CommandFrame{kCommandStart, kCodeReadProgram, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(RequestForFrame(test.frame), test.request);
    }
}

TEST(RemoteCommandFramesTest, WakeUpBytesAreLeftOutAndFramesSentWhole) {
    std::vector<CommandRequest> sent;
    // Captured by reference, so IsRunning must follow the flag when it changes later. Both this
    // and the list are declared before the queue, and so outlive it.
    bool open = false;
    RemoteCommandFrames queue([&open] { return open; },
                              [&sent](const CommandRequest& request) { sent.push_back(request); });
    EXPECT_FALSE(queue.IsRunning());
    open = true;
    EXPECT_TRUE(queue.IsRunning());
    // Wake-up bytes come before, between and after the frames; one taken as frame data would shift
    // all that follow.
    std::vector<std::uint8_t> bytes = {kWakeUpByte, kWakeUpByte};
    for (const CommandFrame& frame : {kReadProgramFrame, WriteProgramFrame(456), kClearDFrame}) {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        bytes.push_back(kWakeUpByte);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // At index 4 the two wake-up bytes and only three bytes of the first frame are in.
        queue.QueueByte(bytes[i]);
        // Nothing leaves before a frame is whole.
        if (i == 4) {
            EXPECT_TRUE(sent.empty());
        }
    }
    const std::vector<CommandRequest> expected = {
        {"read-program", std::nullopt}, {"write-program", "456"}, {"clear-d", std::nullopt}};
    EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace telvix::publish
