/*
 * Runs one session recording at a time. Start opens the file and then hooks three sources into it:
 * the link's received chunks, a tap on its send queue and a listener that restamps the decoded
 * events. A timer commits what has arrived and refreshes the label. Stop and a failed commit both
 * go through Detach, which unhooks the sources before the recording is destroyed, because the
 * callbacks and the listener reach into it without owning it. The checkable menu action mirrors
 * the state, and its signals are blocked while code sets it.
 */
#include "app/recordings/SessionRecordFeature.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "app/controls/PortListBox.h"
#include "app/dialog/MonitorDialog.h"
#include "app/recordings/SessionFileName.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MainWindow.h"
#include "core/result/Outcome.h"
#include "session/DeviceMetadata.h"

namespace telvix::app {

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;

// Whole kilobytes below 1 MB, then megabytes with one decimal: 2048 bytes give "2 KB" and 1572864
// bytes give "1.5 MB".
QString SizeText(std::uint64_t bytes) {
    if (bytes < kMegabyte) {
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 0);
    }
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / static_cast<double>(kMegabyte),
                                       0, 'f', 1);
}

// Hours take at least two digits and are not wrapped into days: 3725 s gives "01:02:05", 100 hours
// give "100:00:00".
QString DurationText(std::chrono::seconds elapsed) {
    const auto seconds = elapsed.count();
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::uint64_t SessionMaxSizeFromSettings() {
    const qlonglong megabytes = AppSettingsFile().value("sessions/max_size_mb", 0).toLongLong();
    // A setting that is absent, not a number or negative ends as 0, no limit. The test comes
    // before the cast, which would turn a negative number into a huge unsigned one.
    return megabytes > 0 ? static_cast<std::uint64_t>(megabytes) * kMegabyte : 0;
}

QString SessionRecordFeature::AskForSessionPath(QWidget& parent) {
    // The dialog adds the ending itself, so that its question before replacing a file is
    // about the file that is then written ("drive" asks about "drive.telvix").
    QFileDialog dialog(&parent, QStringLiteral("Record Session"), QString(),
                       QStringLiteral("Telvix sessions (*.telvix)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(kSessionSuffix).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

SessionRecordFeature::SessionRecordFeature(MainWindow& window, PathChooser choosePath)
    : QObject(&window), m_window(window), m_choosePath(std::move(choosePath)) {
    m_record = window.FileMenu().addAction(QStringLiteral("&Record Session..."));
    m_record->setCheckable(true);
    connect(m_record, &QAction::toggled, this, &SessionRecordFeature::OnToggled);
    m_label = new QLabel(window.statusBar());
    m_label->hide();
    window.statusBar()->addPermanentWidget(m_label);
    m_commit.setInterval(
        std::chrono::duration_cast<std::chrono::milliseconds>(session::kCommitPeriod));
    connect(&m_commit, &QTimer::timeout, this, &SessionRecordFeature::OnCommitTick);
}

SessionRecordFeature::~SessionRecordFeature() {
    Stop();
}

void SessionRecordFeature::OnToggled(bool checked) {
    // Nothing is left to do when the action already agrees with the recording, so a toggle that
    // merely follows the state neither asks for a path nor stops anything.
    if (checked == IsRecording()) {
        return;
    }
    if (!checked) {
        Stop();
        return;
    }
    const QString path = m_choosePath(m_window);
    if (path.isEmpty() || !Start(path)) {
        // The click has already checked the action; after a cancelled dialog or a failed start the
        // check is taken back without another toggled signal.
        const QSignalBlocker quiet(m_record);
        m_record->setChecked(false);
    }
}

// A recording already running is finished first, even if the new one then fails. The new one stays
// in a local until its file is open, so a failure hooks up nothing and leaves IsRecording() false;
// m_path names the refused file by then.
bool SessionRecordFeature::Start(const QString& path) {
    Stop();
    m_path = WithSessionSuffix(path);
    auto recording = std::make_unique<session::SessionRecording>();
    SerialLink& link = m_window.Dialog().Link();
    const std::string port = m_window.Dialog().PortList().currentText().trimmed().toStdString();
    const std::vector<session::MetadataEntry> metadata =
        session::PortRecordingMetadata(port, session::SessionRecording::WallNow());
    // The save dialog has asked before the file it names is replaced; a file found only once
    // the ending was added here was never asked about, so it stays.
    const session::ExistingFile existing =
        m_path == path ? session::ExistingFile::Replace : session::ExistingFile::Refuse;
    const core::Outcome started = recording->Start(
        m_path.toStdString(), metadata, SessionMaxSizeFromSettings(), link.Clock().Now(), existing);
    if (!started) {
        m_window.statusBar()->showMessage(QStringLiteral("Cannot record to '%1': %2")
                                              .arg(m_path, QString::fromStdString(started.Text())));
        return false;
    }
    m_recording = std::move(recording);
    // The listener keeps references to the recording's event log and clock, so it is made after
    // the recording and has to be destroyed before it.
    m_events =
        std::make_unique<WallStampedListener>(m_recording->EventLog(), m_recording->EventClock());
    m_window.Listeners().Add(*m_events);
    // The direct connection runs the lambda inside the emit, while the bytes behind the span still
    // exist. A queued one would carry a span whose buffer could be gone on delivery.
    m_received = connect(
        &link, &SerialLink::ChunkReceived, this,
        [this](std::span<const std::uint8_t> bytes, std::chrono::nanoseconds at) {
            m_recording->OnReceived(bytes, at);
        },
        Qt::DirectConnection);
    link.Queue().SetTap([this](std::span<const std::uint8_t> bytes, std::chrono::nanoseconds at) {
        m_recording->OnSent(bytes, at);
    });
    m_startedAt = std::chrono::steady_clock::now();
    m_commit.start();
    m_window.statusBar()->clearMessage();
    {
        // Start can also be called without the menu action, so the check mark is set here as well.
        const QSignalBlocker quiet(m_record);
        m_record->setChecked(true);
    }
    ShowStatus();
    m_label->show();
    return true;
}

// Detaching comes before Close, so no chunk or event arrives while the file is being finished. The
// signal goes out even when Close fails, and after the reset, so its receivers find IsRecording()
// false.
void SessionRecordFeature::Stop() {
    if (!m_recording) {
        return;
    }
    Detach();
    if (const core::Outcome closed = m_recording->Close(); !closed) {
        m_window.statusBar()->showMessage(
            QStringLiteral("Session recording stopped: cannot write '%1': %2")
                .arg(m_path, QString::fromStdString(closed.Text())));
    }
    m_recording.reset();
    emit RecordingFinished(m_path);
}

// The link and the events no longer reach the recording; the window goes on as before.
void SessionRecordFeature::Detach() {
    m_commit.stop();
    SerialLink& link = m_window.Dialog().Link();
    disconnect(m_received);
    link.Queue().SetTap(nullptr);
    // The window's listeners hold the address of m_events, so it is taken off their list before it
    // is destroyed.
    m_window.Listeners().Remove(*m_events);
    m_events.reset();
    m_label->hide();
    m_label->clear();
    const QSignalBlocker quiet(m_record);
    m_record->setChecked(false);
}

// Uses m_recording unchecked: the timer runs from the end of a successful Start until Detach, and
// the recording outlives both.
void SessionRecordFeature::OnCommitTick() {
    const core::Outcome committed = m_recording->Commit();
    if (committed) {
        ShowStatus();
        return;
    }
    // Told once; the file keeps what was committed before the failure.
    const QString reason = QString::fromStdString(committed.Text());
    Detach();
    // Closing a stopped recording only tells the same reason again.
    static_cast<void>(m_recording->Close());
    m_recording.reset();
    m_window.statusBar()->showMessage(
        QStringLiteral("Session recording stopped: cannot write '%1': %2").arg(m_path, reason));
    emit RecordingFinished(m_path);
}

QString SessionRecordFeature::StatusText() const {
    if (!m_recording) {
        return {};
    }
    // The steady clock keeps the shown time right when the computer's clock is set during a
    // recording.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - m_startedAt);
    return QStringLiteral("Recording %1, %2, %3")
        .arg(QFileInfo(m_path).fileName(), SizeText(m_recording->FileSize()),
             DurationText(elapsed));
}

void SessionRecordFeature::ShowStatus() {
    m_label->setText(StatusText());
    m_label->setToolTip(m_path);
}

}  // namespace telvix::app
