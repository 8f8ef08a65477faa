// The default queue folder of a published vehicle: one folder for each broker, prefix and client
// id, the folders of simple prefixes named as they always were, and a name the file system takes
// however long the prefix.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include "publish/DiskQueue.h"
#include "publish/PublishOptions.h"
#include "publish/QueueFolderName.h"
#include "tests/outcome-support/Succeeded.h"

namespace telvix::publish {
namespace {

namespace fs = std::filesystem;

BrokerUrl Url(const std::string& text) {
    return std::get<BrokerUrl>(ParseBrokerUrl(text));
}

TEST(QueueFolderNameTest, EveryBrokerPrefixAndClientIdHasAFolderOfItsOwn) {
    struct Case {
        const char* url;
        const char* clientId;  // empty: the default one
        const char* folder;
    };
    const Case cases[] = {
        // Letters, digits, '.', '-' and '/' only: the name an earlier version gave the folder,
        // so that what it left queued is still delivered.
        {"mqtt://127.0.0.1:41385/fleet/truck-7", "", "127.0.0.1_41385_fleet_truck-7"},
        {"mqtts://broker.example/Depot.2/car", "", "broker.example_8883_Depot.2_car"},
        // Everything else is escaped, so that no two prefixes share a folder.
        {"mqtt://127.0.0.1:41385/fleet/a_b", "", "127.0.0.1_41385_fleet_a%5Fb"},
        {"mqtt://127.0.0.1:41385/fleet_a/b", "", "127.0.0.1_41385_fleet%5Fa_b"},
        {"mqtt://127.0.0.1:41385/fleet/a b", "", "127.0.0.1_41385_fleet_a%20b"},
        {"mqtt://127.0.0.1:41385/fleet/a%20b", "", "127.0.0.1_41385_fleet_a%2520b"},
        {"mqtt://127.0.0.1:41385/fleet/gr\xC3\xB6\xC3\x9F"
         "e",
         "", "127.0.0.1_41385_fleet_gr%C3%B6%C3%9Fe"},
        {"mqtt://127.0.0.1:41385/car@spare", "", "127.0.0.1_41385_car%40spare"},
        {"mqtt://127.0.0.1:41385/car~1", "", "127.0.0.1_41385_car%7E1"},
        {"mqtt://[::1]:41385/car", "", "%3A%3A1_41385_car"},
        {"mqtt://127.0.0.1:4138/5_car", "", "127.0.0.1_4138_5%5Fcar"},
        // A client id of its own: a monitor of its own, which must not share the queue.
        {"mqtt://127.0.0.1:41385/car", "spare", "127.0.0.1_41385_car@spare"},
        {"mqtt://127.0.0.1:41385/car", "telvix/car_2", "127.0.0.1_41385_car@telvix%2Fcar%5F2"},
    };
    std::set<std::string> folders;
    for (const Case& test : cases) {
        const std::string folder = QueueFolderName(Url(test.url), test.clientId);
        EXPECT_EQ(folder, test.folder) << test.url << " " << test.clientId;
        folders.insert(folder);
    }
    EXPECT_EQ(folders.size(), std::size(cases));
}

class QueueDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-queue-folder-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_state = pattern;
        if (const char* state = std::getenv("XDG_STATE_HOME")) {
            m_savedState = state;
        }
        ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    }
    void TearDown() override {
        if (m_savedState) {
            ::setenv("XDG_STATE_HOME", m_savedState->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        fs::remove_all(m_state);
    }

    fs::path m_state;
    std::optional<std::string> m_savedState;
};

// Past the longest file name the folder keeps the beginning, readable, and a hash of the whole.
TEST_F(QueueDirectoryTest, AVeryLongPrefixGetsAFolderThatTakesItsQueue) {
    const std::string longLevel(300, 'v');
    std::string escapedLevels;
    for (int i = 0; i < 100; ++i) {
        escapedLevels += "a_";
    }
    const std::string prefixes[] = {"fleet/" + longLevel, "fleet/" + longLevel + "/2",
                                    "fleet/" + escapedLevels, "fleet/" + escapedLevels + "b"};
    std::set<std::string> directories;
    for (const std::string& prefix : prefixes) {
        PublishOptions options;
        options.url = Url("mqtt://127.0.0.1:41385/" + prefix);
        const fs::path directory = QueueDirectoryFor(options);
        SCOPED_TRACE(prefix);
        EXPECT_EQ(directory.parent_path(), m_state / "telvix" / "mqtt");
        EXPECT_LE(directory.filename().string().size(), std::size_t{NAME_MAX});
        EXPECT_TRUE(directory.filename().string().starts_with("127.0.0.1_41385_fleet_"));
        directories.insert(directory.string());

        DiskQueue queue(directory, 1 << 20);
        EXPECT_TRUE(Succeeded(queue.Open()));
        EXPECT_TRUE(Succeeded(queue.Append(R"({"event":"frame"})")));
    }
    EXPECT_EQ(directories.size(), std::size(prefixes));
}

// --mqtt-queue-dir wins; a client id given as the default one changes nothing.
TEST_F(QueueDirectoryTest, TheOptionsNameTheQueueDirectory) {
    PublishOptions options;
    options.url = Url("mqtt://127.0.0.1:41385/car");
    const fs::path byDefault = m_state / "telvix" / "mqtt" / "127.0.0.1_41385_car";
    EXPECT_EQ(QueueDirectoryFor(options), byDefault);
    options.clientId = "telvix/car";
    EXPECT_EQ(QueueDirectoryFor(options), byDefault);
    options.clientId = "spare";
    EXPECT_EQ(QueueDirectoryFor(options), byDefault.string() + "@spare");
    options.queueDirectory = "/var/lib/telvix/queue";
    EXPECT_EQ(QueueDirectoryFor(options), "/var/lib/telvix/queue");
}

}  // namespace
}  // namespace telvix::publish
