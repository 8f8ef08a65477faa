// Opening, recording and exporting sessions the way the operator does: through the File menu's
// own file dialogs, and by dropping a file onto the window. A file that is no session is told
// with the same message whichever way it came.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/recordings/EventExportAction.h"
#include "app/recordings/SessionRecordFeature.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/MainWindow.h"
#include "core/protocol/TelemetryFrame.h"
#include "session/SessionReader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WrittenSession.h"
#include "tests/process-support/TextLines.h"

namespace telvix::app {
namespace {

// Drives the window's open, record and export actions through real modal file dialogs, and its
// drop handling through synthetic drag events. Triggering an action blocks until its dialog
// closes, so a FileDialogAnswers has to exist before the trigger: its timers fire inside the
// dialog's event loop and answer from there. The fixture fills a temporary directory with one
// readable session and two files that are none, and the tests compare what the features and
// message boxes report with those files.
constexpr int kFrames = 12;

// Answers the file dialogs the window opens from now on, in order: each is found as the active
// modal QFileDialog by a single-shot timer, given its file and accepted, or rejected for an
// empty answer. The titles of the dialogs answered are kept.
class FileDialogAnswers {
  public:
    explicit FileDialogAnswers(std::vector<QString> answers) : m_answers(std::move(answers)) {
        LookAgain();
    }
    const std::vector<QString>& Titles() const { return m_titles; }
    bool AllGiven() const { return m_answers.empty(); }

  private:
    void LookAgain() {
        // Each shot runs Look() once, and Look() schedules the next while answers are left, so one
        // object serves several dialogs opened in a row.
        QTimer::singleShot(5, &m_context, [this] { Look(); });
    }
    void Look() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A dialog just answered can still be the active modal widget at the next tick; without
        // the comparison with m_answered it would use up the answer meant for the dialog after it.
        if (dialog != nullptr && dialog != m_answered && !m_answers.empty()) {
            m_answered = dialog;
            m_titles.push_back(dialog->windowTitle());
            const QString answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            // QFileDialog's own accept() checks the file, as its Open or Save button does.
            QDialog& asked = *dialog;
            if (answer.isEmpty()) {
                asked.reject();
            } else {
                dialog->selectFile(answer);
                // accept() is protected in QFileDialog but public in QDialog, hence the call
                // through the base reference; being virtual, it still reaches QFileDialog's
                // override.
                asked.accept();
            }
        }
        // An answer that no dialog asks for keeps the polling going until this object is
        // destroyed, and AllGiven() stays false.
        if (!m_answers.empty()) {
            LookAgain();
        }
    }

    std::vector<QString> m_answers;
    std::vector<QString> m_titles;
    QFileDialog* m_answered = nullptr;
    QObject m_context;  // the timers end with the answers
};

std::vector<std::string> Lines(const QString& path) {
    return test::FileLines(path.toStdString());
}

class SessionFileDialogTest : public ::testing::Test {
  protected:
    // No file chooser is passed to the recorder or the replay, so they open their own dialogs,
    // which FileDialogAnswers relies on.
    SessionFileDialogTest()
        : window(test::WithPorts(noPorts)),
          recorder(window),
          replay(window),
          exporter(window, replay) {}

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        std::string bytes;
        for (int frame = 0; frame < kFrames; ++frame) {
            // Gives J010 for frame 0 up to J021 for frame 11, so the number keeps its three
            // digits.
            bytes += core::EncodeTelemetryFrame("S000000 J0" + std::to_string(10 + frame) + " ");
        }
        test::WriteRecordedSession(Session().toStdString(), bytes, 64, std::chrono::milliseconds(5),
                                   std::chrono::seconds(1'797'000'000));
        std::ofstream(directory.filePath("notes.txt").toStdString()) << "not a session\n";
        // The explicit length 16 keeps the NUL that ends SQLite's file signature; the filler after
        // it is no database, so only the start of the file looks like SQLite.
        std::ofstream(directory.filePath("damaged.telvix").toStdString())
            << std::string("SQLite format 3\0", 16) << std::string(2000, '\x7f');
        window.show();
    }

    QString Session() const { return directory.filePath("drive.telvix"); }

    // Drags `urls` onto the window and drops them there, as a file manager does; whether the
    // window took the drag.
    bool DragAndDrop(const QList<QUrl>& urls) {
        // The events hold only a pointer to this data, so it has to live until sendEvent() has
        // delivered both.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    }

    test::FixedPortNames noPorts;
    QTemporaryDir directory;
    MainWindow window;
    SessionRecordFeature recorder;
    SessionReplayFeature replay;
    EventExportAction exporter;
};

TEST_F(SessionFileDialogTest, OpenSessionOpensTheFileChosenInItsDialog) {
    FileDialogAnswers answers({Session()});
    replay.OpenAction().trigger();
    EXPECT_TRUE(answers.AllGiven());
    EXPECT_EQ(answers.Titles(), std::vector<QString>{"Open Session"});
    EXPECT_TRUE(replay.IsOpen());
    EXPECT_EQ(replay.FilePath(), Session());

    // Closed first, so that the last check tells whether the cancelled dialog opened something.
    replay.Close();
    FileDialogAnswers cancelled({QString()});
    replay.OpenAction().trigger();
    EXPECT_TRUE(cancelled.AllGiven());
    EXPECT_FALSE(replay.IsOpen());
}

TEST_F(SessionFileDialogTest, RecordSessionRecordsToTheFileChosenInItsDialog) {
    FileDialogAnswers cancelled({QString()});
    recorder.RecordAction().trigger();
    EXPECT_TRUE(cancelled.AllGiven());
    EXPECT_FALSE(recorder.IsRecording());
    // trigger() toggles a checkable action before its handler runs, so a cancelled dialog has to
    // leave it unchecked again.
    EXPECT_FALSE(recorder.RecordAction().isChecked());

    // The name is given without an ending; the recording is expected to add ".telvix" to it.
    FileDialogAnswers answers({directory.filePath("bench-run")});
    recorder.RecordAction().trigger();
    EXPECT_TRUE(answers.AllGiven());
    EXPECT_EQ(answers.Titles(), std::vector<QString>{"Record Session"});
    ASSERT_TRUE(recorder.IsRecording());
    EXPECT_EQ(recorder.FilePath(), directory.filePath("bench-run.telvix"));
    // While recording, the same action stops it and asks for no file.
    recorder.RecordAction().trigger();
    EXPECT_FALSE(recorder.IsRecording());
    session::SessionReader reader;
    EXPECT_TRUE(reader.Open(recorder.FilePath().toStdString())) << reader.Error();
}

TEST_F(SessionFileDialogTest, ExportEventsAsksForTheSessionAndTheFileToWrite) {
    struct Case {
        const char* out;
        const char* firstLineStart;
        std::size_t lines;  // with a CSV file's header
    };
    // The ending chosen decides the format: 12 lines for events.jsonl, 13 for events.csv.
    for (const Case& c :
         {Case{"events.jsonl", "{\"time\":", kFrames}, Case{"events.csv", "time,", kFrames + 1}}) {
        FileDialogAnswers answers({Session(), directory.filePath(c.out)});
        exporter.Action().trigger();
        EXPECT_TRUE(answers.AllGiven()) << c.out;
        EXPECT_EQ(answers.Titles(), (std::vector<QString>{"Open Session", "Export Events"}));
        const std::vector<std::string> lines = Lines(directory.filePath(c.out));
        ASSERT_EQ(lines.size(), c.lines) << c.out;
        // rfind() from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(lines.front().rfind(c.firstLineStart, 0), 0u) << lines.front();
    }
    FileDialogAnswers cancelled({Session(), QString()});
    exporter.Action().trigger();
    EXPECT_TRUE(cancelled.AllGiven());
    EXPECT_FALSE(QFileInfo::exists(directory.filePath("events")));
}

TEST_F(SessionFileDialogTest, ASessionDroppedOnTheWindowOpens) {
    EXPECT_TRUE(DragAndDrop({QUrl::fromLocalFile(Session())}));
    EXPECT_TRUE(replay.IsOpen());
    EXPECT_EQ(replay.FilePath(), Session());
}

TEST_F(SessionFileDialogTest, TheWindowTakesOneLocalFileAtATime) {
    EXPECT_FALSE(DragAndDrop({QUrl::fromLocalFile(Session()), QUrl::fromLocalFile(Session())}));
    EXPECT_FALSE(DragAndDrop({QUrl(QStringLiteral("https://example.org/drive.telvix"))}));
    EXPECT_FALSE(DragAndDrop({}));
    EXPECT_FALSE(replay.IsOpen());
}

TEST_F(SessionFileDialogTest, AFileThatIsNoSessionIsRefusedWithTheMessageOfFileOpen) {
    for (const QString name : {"notes.txt", "damaged.telvix"}) {
        const QString path = directory.filePath(name);
        std::vector<std::string> opened;
        {
            // The inner scope ends this operator before the next one starts, so the messages of
            // the two ways are collected apart.
            test::MessageBoxOperator boxes;
            FileDialogAnswers answers({path});
            replay.OpenAction().trigger();
            EXPECT_TRUE(answers.AllGiven());
            opened = boxes.Seen();
        }
        test::MessageBoxOperator boxes;
        DragAndDrop({QUrl::fromLocalFile(path)});
        ASSERT_EQ(opened.size(), 1u) << name.toStdString();
        EXPECT_EQ(boxes.Seen(), opened) << name.toStdString();
        EXPECT_NE(opened.front().find(name.toStdString()), std::string::npos) << opened.front();
        EXPECT_FALSE(replay.IsOpen());
    }
}

}  // namespace
}  // namespace telvix::app
