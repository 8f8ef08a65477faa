// Recording a session from the window: File -> Record Session... records what the window's
// link receives and sends, with the events decoded from it, and a file that can no longer grow
// stops the recording while the window keeps monitoring.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <span>
#include <string>

#include "app/recordings/SessionRecordFeature.h"
#include "app/shell/MainWindow.h"
#include "core/protocol/TelemetryFrame.h"
#include "serial/port/DevicePath.h"
#include "session/DeviceMetadata.h"
#include "session/SessionReader.h"
#include "sim/PtyModule.h"
#include "tests/app/AppTestSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/window-support/ReceptionCounter.h"

namespace telvix::app {
namespace {

std::string FrameText(int frame) {
    char text[64];
    std::snprintf(text, sizeof text, "S000000 J%03d G%05.1f H%04d ", frame % 200, 40.0 + frame % 50,
                  800 + frame % 1000);
    return text;
}

class SessionRecordWindowTest : public ::testing::Test {
  protected:
    SessionRecordWindowTest()
        : window(test::WithPorts(noPorts, {module.DevicePath()})),
          recorder(window, [this](QWidget&) { return directory.filePath("drive"); }) {}

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        window.Listeners().Add(counter);
        window.show();
        window.StartLink();
        ASSERT_TRUE(test::WaitUntil([this] {
            return window.Dialog().Link().Session().State() == serial::LinkState::Connected;
        }));
    }
    void TearDown() override { window.Listeners().Remove(counter); }

    // Frames written by the module; returns the bytes put on the line.
    std::string Send(int first, int count) {
        std::string bytes;
        for (int frame = first; frame < first + count; ++frame) {
            bytes += core::EncodeTelemetryFrame(FrameText(frame));
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t now =
                ::write(module.MasterFd(), bytes.data() + written, bytes.size() - written);
            if (now > 0) {
                written += static_cast<std::size_t>(now);
            } else {
                QTest::qWait(1);
            }
        }
        return bytes;
    }

    bool WaitForFrames(int frames) {
        return test::WaitUntil([this, frames] { return counter.Frames() >= frames; });
    }

    sim::PtyModule module = Required(sim::PtyModule::Open());
    test::FixedPortNames noPorts;
    QTemporaryDir directory;
    MainWindow window;
    SessionRecordFeature recorder;
    test::ReceptionCounter counter;
};

TEST_F(SessionRecordWindowTest, RecordsWhatTheLinkReceivesAndSendsWithItsEvents) {
    EXPECT_TRUE(window.FileMenu().actions().contains(&recorder.RecordAction()));
    EXPECT_TRUE(recorder.RecordAction().isCheckable());
    const std::string before = Send(0, 3);
    ASSERT_TRUE(WaitForFrames(3));

    recorder.RecordAction().trigger();
    ASSERT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.RecordAction().isChecked());
    EXPECT_EQ(recorder.FilePath(), directory.filePath("drive.telvix"));
    EXPECT_TRUE(recorder.StatusText().startsWith("Recording drive.telvix, "))
        << recorder.StatusText().toStdString();

    const std::string recorded = Send(3, 20);
    ASSERT_TRUE(WaitForFrames(23));
    const std::string command = "W01";
    for (const char byte : command) {
        window.Dialog().Link().Queue().QueueByte(static_cast<std::uint8_t>(byte));
    }
    QTest::qWait(250);  // a commit on the recording's own timer
    recorder.RecordAction().trigger();
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(recorder.RecordAction().isChecked());
    EXPECT_TRUE(recorder.StatusText().isEmpty());

    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(recorder.FilePath().toStdString())) << reader.Error();
    std::string received;
    std::string sent;
    ASSERT_TRUE(reader.ForEachChunk({}, [&](const session::Chunk& chunk) {
        (chunk.direction == session::Direction::Received ? received : sent)
            .append(chunk.bytes.begin(), chunk.bytes.end());
        return true;
    }));
    // Only what came while recording, all of it.
    EXPECT_EQ(received, recorded);
    EXPECT_EQ(sent, command);
    const auto summary = reader.Summary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->frames, 20);
    EXPECT_EQ(reader.MetadataValue(session::key::kPort), module.DevicePath());
}

// The link's chunks go to every consumer connected to them: both the recording and another
// consumer receive them, and stopping the recording unhooks the recording alone.
TEST_F(SessionRecordWindowTest, AnotherConsumerOfTheChunksKeepsReceivingAfterTheRecordingStops) {
    std::string tapped;
    QObject consumer;
    QObject::connect(
        &window.Dialog().Link(), &SerialLink::ChunkReceived, &consumer,
        [&tapped](std::span<const std::uint8_t> bytes, std::chrono::nanoseconds) {
            tapped.append(bytes.begin(), bytes.end());
        },
        Qt::DirectConnection);
    ASSERT_TRUE(recorder.Start(directory.filePath("shared.telvix")));
    const std::string whileRecording = Send(0, 5);
    ASSERT_TRUE(WaitForFrames(5));
    recorder.Stop();
    const std::string afterwards = Send(5, 5);
    ASSERT_TRUE(WaitForFrames(10));

    EXPECT_EQ(tapped, whileRecording + afterwards);
    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(recorder.FilePath().toStdString())) << reader.Error();
    std::string recorded;
    ASSERT_TRUE(reader.ForEachChunk({}, [&recorded](const session::Chunk& chunk) {
        if (chunk.direction == session::Direction::Received) {
            recorded.append(chunk.bytes.begin(), chunk.bytes.end());
        }
        return true;
    }));
    EXPECT_EQ(recorded, whileRecording);
}

// The port and the device behind it are named as the command-line monitor names them: for a
// pseudo-terminal, a path udev does not know, its path and no adapter's identity.
TEST_F(SessionRecordWindowTest, TheMetadataNamesThePortAndItsDeviceAsTheMonitorsDoes) {
    ASSERT_TRUE(recorder.Start(directory.filePath("named.telvix")));
    recorder.Stop();
    session::SessionReader reader;
    ASSERT_TRUE(reader.Open(recorder.FilePath().toStdString())) << reader.Error();

    const std::string port = module.DevicePath();
    for (const session::MetadataEntry& entry :
         session::PortRecordingMetadata(port, std::chrono::nanoseconds{})) {
        if (entry.key != session::key::kStartUtc) {
            EXPECT_EQ(reader.MetadataValue(entry.key), entry.value) << entry.key;
        }
    }
    EXPECT_EQ(reader.MetadataValue(session::key::kPort), port);
    EXPECT_EQ(reader.MetadataValue(session::key::kDevice), serial::DevicePathForPort(port));
    for (const char* key : {session::key::kDeviceVendorProduct, session::key::kDeviceSerial,
                            session::key::kDeviceModel, session::key::kDeviceIdPath}) {
        EXPECT_EQ(reader.MetadataValue(key), "") << key;
    }
}

TEST_F(SessionRecordWindowTest, AFileThatCannotGrowStopsTheRecordingWhileMonitoringGoesOn) {
    ASSERT_TRUE(recorder.Start(directory.filePath("limited.telvix")));
    Send(0, 5);
    ASSERT_TRUE(WaitForFrames(5));
    QTest::qWait(250);

    // Files of this process may grow no further than a little past the recording's size now.
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    int sent = 5;
    const bool stopped = test::WaitUntil([&] {
        if (recorder.IsRecording()) {
            Send(sent, 50);
            sent += 50;
        }
        return !recorder.IsRecording();
    });
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(stopped);
    EXPECT_FALSE(recorder.RecordAction().isChecked());
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(
        "Session recording stopped: cannot write '" + recorder.FilePath() + "': "))
        << window.statusBar()->currentMessage().toStdString();
    // The window goes on receiving and showing frames.
    ASSERT_TRUE(WaitForFrames(sent));
    Send(sent, 3);
    EXPECT_TRUE(WaitForFrames(sent + 3));
    EXPECT_TRUE(window.Dialog().Link().Running());
    // What was committed before the failure is a readable session.
    session::SessionReader reader;
    EXPECT_TRUE(reader.Open(recorder.FilePath().toStdString())) << reader.Error();
}

// The save dialog asks before replacing the file it names; a name given without the ending
// ("drive") was asked about as such, so an existing "drive.telvix" found only once the ending
// is added stays as it was.
TEST_F(SessionRecordWindowTest, OnlyTheFileTheDialogNamedIsReplaced) {
    struct Case {
        const char* chosen;
        bool replaced;
    };
    for (const Case& row : {Case{"drive", false}, Case{"drive.telvix", true}}) {
        SCOPED_TRACE(row.chosen);
        const QString existing = directory.filePath("drive.telvix");
        const QByteArray before("not a session, but somebody's file");
        {
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(before);
        }
        const bool started = recorder.Start(directory.filePath(row.chosen));
        EXPECT_EQ(started, row.replaced) << window.statusBar()->currentMessage().toStdString();
        recorder.Stop();
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll() == before, !row.replaced);
        file.close();
        ASSERT_TRUE(QFile::remove(existing));
    }
}

// A file whose first pages are already past the file size limit, with SIGXFSZ at its default
// action: the recording does not start, says why as a full disk would, leaves no file that is
// no session, and the window keeps monitoring.
TEST_F(SessionRecordWindowTest, AFileSizeLimitAtTheStartIsAWriteFailure) {
    const QString path = directory.filePath("tiny.telvix");
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_DFL);
    rlimit limited = original;
    limited.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool started = recorder.Start(path);
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(started);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(recorder.RecordAction().isChecked());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "Cannot record to '" + path + "': File too large");
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
    Send(0, 3);
    EXPECT_TRUE(WaitForFrames(3));
}

}  // namespace
}  // namespace telvix::app
