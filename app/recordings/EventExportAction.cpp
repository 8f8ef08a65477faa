/*
 * Exports a session's events to a file, either from the menu or by a direct call. The menu path
 * settles the session, the end time and the output file through dialogs, where backing out of one
 * ends the run with nothing written, and then calls the same export as other callers. That export
 * opens the session, then the output, streams the events across and reports a failure at any of
 * these steps in a message box.
 */
#include "app/recordings/EventExportAction.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "app/dialog/AppText.h"
#include "app/recordings/SessionReplayFeature.h"
#include "app/shell/MainWindow.h"
#include "core/result/Outcome.h"

namespace telvix::app {

replay::ExportFormat ExportFormatFor(const QString& path) {
    return path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive)
               ? replay::ExportFormat::JsonLines
               : replay::ExportFormat::Csv;
}

EventExportAction::EventExportAction(MainWindow& window, SessionReplayFeature& replay)
    : QObject(&window), m_window(window), m_replay(replay) {
    m_action = window.FileMenu().addAction(QStringLiteral("&Export Events..."));
    connect(m_action, &QAction::triggered, this, &EventExportAction::Run);
}

void EventExportAction::Run() {
    QString session = m_replay.IsOpen() ? m_replay.FilePath() : QString();
    if (session.isEmpty()) {
        session = SessionReplayFeature::AskForSession(m_window);
        if (session.isEmpty()) {
            return;
        }
    }
    // Left unset, this means the whole session. The question is put only while an open replay is
    // short of its end, since at the end both answers would mean the same.
    std::optional<std::chrono::nanoseconds> until;
    if (m_replay.IsOpen() && !m_replay.Player().AtEnd()) {
        QMessageBox ask(QMessageBox::Question, QString::fromLatin1(text::kMessageCaption),
                        QStringLiteral("Export the events of the whole session, or only those "
                                       "shown so far?"),
                        QMessageBox::Cancel, &m_window);
        QPushButton* whole =
            ask.addButton(QStringLiteral("Whole Session"), QMessageBox::AcceptRole);
        QPushButton* shown = ask.addButton(QStringLiteral("Shown So Far"), QMessageBox::AcceptRole);
        ask.exec();
        if (ask.clickedButton() == shown) {
            // Read after the box closes: a running replay plays on behind it, so "so far" means
            // the moment of the answer.
            until = m_replay.Player().WallTime();
        } else if (ask.clickedButton() != whole) {
            return;
        }
    }
    QString filter;
    const QString out =
        QFileDialog::getSaveFileName(&m_window, QStringLiteral("Export Events"), QString(),
                                     QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl)"), &filter);
    if (out.isEmpty()) {
        return;
    }
    // Either sign of JSON Lines is enough: "a.csv" saved under the JSON Lines filter is written as
    // JSON Lines, and so is "a.jsonl" under the CSV filter.
    Export(session, out,
           filter.contains(QStringLiteral("jsonl")) ? replay::ExportFormat::JsonLines
                                                    : ExportFormatFor(out),
           until);
}

bool EventExportAction::Export(const QString& session, const QString& outPath,
                               replay::ExportFormat format,
                               std::optional<std::chrono::nanoseconds> until) {
    session::SessionReader reader;
    if (const core::Outcome opened = reader.Open(session.toStdString()); !opened) {
        return Fail(QString::fromStdString(opened.Text()));
    }
    // Opening truncates an existing file, so it waits until the session has been opened; an
    // unreadable session leaves the old output untouched.
    std::ofstream out(outPath.toStdString(), std::ios::binary | std::ios::trunc);
    if (!out) {
        return Fail(QStringLiteral("Cannot write '%1'.").arg(outPath));
    }
    replay::TimeRange range;
    range.to = until;
    if (const core::Outcome exported = replay::ExportEvents(reader, format, range, out);
        !exported) {
        return Fail(QString::fromStdString(exported.Text()));
    }
    // Buffered text may reach the disk only now, so a full disk can first show in the stream's
    // state after this flush.
    out.flush();
    if (!out) {
        return Fail(QStringLiteral("Cannot write '%1'.").arg(outPath));
    }
    return true;
}

bool EventExportAction::Fail(const QString& message) {
    QMessageBox::warning(&m_window, QString::fromLatin1(text::kMessageCaption), message);
    return false;
}

}  // namespace telvix::app
