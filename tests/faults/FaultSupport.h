#pragma once

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/controls/PortListBox.h"
#include "app/dialog/MonitorDialog.h"
#include "app/dialog/WindowDisplay.h"
#include "app/layout/ControlText.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "tests/window-support/EventLoopWait.h"
#include "tests/window-support/MessageBoxOperator.h"
#include "tests/window-support/NoPortNames.h"
#include "tests/window-support/ReceptionCounter.h"

namespace telvix::faults {

constexpr int kHangGuardMs = 20000;  // only catches a hang

using test::MessageBoxOperator;
using test::NoPortNames;
using test::ReceptionCounter;
using test::WaitUntil;

// Entries of a /proc directory of this process, without "." and "..".
inline int CountProcEntries(const char* path) {
    DIR* dir = opendir(path);
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        count += (name == "." || name == "..") ? 0 : 1;
    }
    closedir(dir);
    return count;
}

// Without the descriptor of the directory being read, which is listed too.
// Each thread of Qt's pool holds its event dispatcher's eventfd while it lives, and Qt starts and
// ends those threads when it likes (image work in Qt Gui): the count is taken with the pool
// emptied, so that it holds only what the program itself keeps open.
inline int OpenDescriptors() {
    QThreadPool::globalInstance()->waitForDone();
    return CountProcEntries("/proc/self/fd") - 1;
}
// What each open descriptor refers to, for the message of a failed count.
inline std::string DescriptorTargets() {
    std::string targets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        targets += entry.path().filename().string() + " -> " +
                   std::filesystem::read_symlink(entry.path(), error).string() + "\n";
    }
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        targets += "thread " + name + "\n";
    }
    return targets;
}
inline int Threads() {
    return CountProcEntries("/proc/self/task");
}

// Threads without those of Qt's thread pool, which Qt starts when it likes and ends after a
// while of idleness.
inline int ProgramThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "comm");
        std::string name;
        std::getline(file, name);
        count += name.rfind("Thread (pooled", 0) == 0 ? 0 : 1;
    }
    return count;
}

// A timer on the window's thread that notes how late it fires: a window whose thread is kept
// busy shows it here first. Beside it a bare thread that only sleeps notes how late the machine
// itself wakes a thread, for telling a busy window from a busy machine.
class LatenessProbe {
  public:
    static constexpr int kPeriodMs = 10;

    LatenessProbe() : m_bare([this] { RunBare(); }) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
        m_clock.start();
        m_timer.start();
    }
    ~LatenessProbe() {
        m_stop = true;
        m_bare.join();
    }
    LatenessProbe(const LatenessProbe&) = delete;
    LatenessProbe& operator=(const LatenessProbe&) = delete;

    qint64 MaxLatenessMs() const { return m_maxLateness; }
    // Ticks more than 50 ms late.
    qint64 LateTicks() const { return m_lateTicks; }
    qint64 Ticks() const { return m_ticks; }
    // When those ticks came, in ms since the probe started.
    const std::vector<qint64>& LateAt() const { return m_lateAt; }
    qint64 BareThreadMaxLatenessMs() const { return m_bareMaxLateness; }
    // How late the window's timer was beyond what the machine imposed on any thread: on an idle
    // machine the same as MaxLatenessMs.
    qint64 WindowLatenessMs() const { return m_maxLateness - m_bareMaxLateness; }

  private:
    void OnTick() {
        const qint64 now = m_clock.elapsed();
        const qint64 lateness = now - m_last - kPeriodMs;
        m_maxLateness = std::max(m_maxLateness, lateness);
        if (lateness > 50) {
            ++m_lateTicks;
            m_lateAt.push_back(now);
        }
        m_last = now;
        ++m_ticks;
    }
    void RunBare() {
        using namespace std::chrono;
        while (!m_stop) {
            const auto due = steady_clock::now() + milliseconds(kPeriodMs);
            std::this_thread::sleep_until(due);
            const auto late = duration_cast<milliseconds>(steady_clock::now() - due).count();
            m_bareMaxLateness = std::max<qint64>(m_bareMaxLateness, late);
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_maxLateness = 0;
    qint64 m_lateTicks = 0;
    std::vector<qint64> m_lateAt;
    qint64 m_ticks = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bareMaxLateness{0};
    std::thread m_bare;
};

// Writes everything to a pseudo-terminal's non-blocking master side. While the line is full
// the window's thread (this one) goes on handling its events, so that the window keeps reading.
// False when the line went away.
inline bool WriteAll(int masterFd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(masterFd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        QCoreApplication::processEvents();
        pollfd entry{masterFd, POLLOUT, 0};
        poll(&entry, 1, 1);
    }
    return true;
}

// The window with only the given ports listed, shown, with its reception counted, and the
// operator's view of it: the button's caption, the port list, the message boxes.
class WindowUnderTest {
  public:
    explicit WindowUnderTest(std::vector<std::string> ports) {
        app::LinkOptions options;
        options.portNames = &m_noPorts;
        options.extraPorts = std::move(ports);
        dialog.emplace(std::move(options));
        dialog->Monitor().SetListener(counter, counter.eventClock);
        dialog->show();
    }
    ~WindowUnderTest() {
        if (dialog) {
            dialog->Monitor().ClearListener();
        }
    }
    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    app::MonitorDialog& Window() { return *dialog; }
    QString TextOf(int id) const { return app::ControlText(dialog->Control(id)); }
    QString Caption() const { return TextOf(core::ids::kStartStopButton); }
    void PressStartStop() {
        qobject_cast<QAbstractButton*>(dialog->Control(core::ids::kStartStopButton))->click();
    }
    bool StoppedLook() const {
        return Caption() == "Start" && dialog->PortList().isEnabled() &&
               dialog->Control(core::ids::kStartStopButton)->isEnabled();
    }
    bool ConnectedLook() const { return Caption() == "Stop" && !dialog->PortList().isEnabled(); }
    bool WaitForStopped() {
        return WaitUntil([this] { return StoppedLook() && !dialog->Link().Running(); },
                         kHangGuardMs);
    }
    bool Connect() {
        PressStartStop();
        return WaitUntil([this] { return ConnectedLook(); }, kHangGuardMs);
    }
    // Until the window shows every field text, colour and log line it was given.
    bool WaitForDisplay() {
        return WaitUntil([this] { return !dialog->Display().HasPendingUpdates(); }, kHangGuardMs);
    }
    const std::vector<std::string>& Messages() { return dialog->Link().MessagesShown(); }
    static std::string FirstLine(const std::string& text) {
        return text.substr(0, text.find('\n'));
    }

    NoPortNames m_noPorts;
    MessageBoxOperator boxes;
    ReceptionCounter counter;
    std::optional<app::MonitorDialog> dialog;
};

}  // namespace telvix::faults
