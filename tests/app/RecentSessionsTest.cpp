// The recent session files: newest first, each once, at most eight, files no longer there
// dropped, kept in the settings file; an entry of the submenu opens its file.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>

#include "app/recordings/RecentSessions.h"
#include "app/shell/AppSettings.h"

namespace telvix::app {
namespace {

TEST(RecentSessionsTest, NewestFirstOnceAndBounded) {
    struct Case {
        QStringList before;
        QString added;
        int limit;
        QStringList after;
    };
    const Case cases[] = {
        {{}, "a", 8, {"a"}},
        {{"a", "b"}, "c", 8, {"c", "a", "b"}},
        {{"a", "b", "c"}, "b", 8, {"b", "a", "c"}},
        {{"a", "b", "c"}, "d", 3, {"d", "a", "b"}},
        {{"a", "b", "c"}, "c", 3, {"c", "a", "b"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(WithNewest(test.before, test.added, test.limit), test.after)
            << test.added.toStdString();
    }
}

TEST(RecentSessionsTest, RemembersPresentFilesAndOpensThemFromTheSubmenu) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    AppSettingsFile().remove("sessions/recent");
    QMenu file;
    RecentSessions recent(file);
    QStringList paths;
    for (int index = 0; index < RecentSessions::kMaxEntries + 2; ++index) {
        paths.append(directory.filePath(QStringLiteral("s%1.telvix").arg(index)));
        std::ofstream(paths.back().toStdString()) << "x";
        recent.Add(paths.back());
    }
    ASSERT_EQ(recent.Files().size(), RecentSessions::kMaxEntries);
    EXPECT_EQ(recent.Files().front(), paths.back());
    EXPECT_FALSE(recent.Files().contains(paths.front()));

    // A file removed since drops out, from the settings file too.
    ASSERT_TRUE(QFile::remove(paths.back()));
    EXPECT_EQ(recent.Files().front(), paths[paths.size() - 2]);
    EXPECT_EQ(AppSettingsFile().value("sessions/recent").toStringList(), recent.Files());

    // Another window (a new start) sees the same list; its entries open their files.
    QMenu otherFile;
    RecentSessions again(otherFile);
    emit again.Menu().aboutToShow();
    ASSERT_EQ(again.Menu().actions().size(), RecentSessions::kMaxEntries - 1);
    QSignalSpy chosen(&again, &RecentSessions::Chosen);
    again.Menu().actions().front()->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toString(), paths[paths.size() - 2]);
}

}  // namespace
}  // namespace telvix::app
