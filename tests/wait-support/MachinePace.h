#pragma once

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace telvix::test {

// What the machine gives a bare thread at the moment a test judges time: a test that bounds how
// long something takes compares with this instead of a fixed figure, so that it holds on a
// machine busy with other work (a parallel build) and still catches a program that is slow on
// its own account.
//
// Beside the test a thread alternates a millisecond of work with nine of sleep (a tenth of one
// processor, so the probe hardly loads the machine itself), and notes
//   - the stretch: the wall time its work took over the processor time it got, 1 on a machine
//     with a processor to spare, more while others compete for them;
//   - the worst lateness of its wake-ups.
// Allow(budget) is then a budget set for a quiet machine, stretched and delayed alike.
class MachinePace {
  public:
    MachinePace() : m_thread([this] { Run(); }) {}
    ~MachinePace() {
        m_stop = true;
        m_thread.join();
    }
    MachinePace(const MachinePace&) = delete;
    MachinePace& operator=(const MachinePace&) = delete;

    double Stretch() const {
        const long long cpu = m_cpuNs.load();
        return cpu > 0 ? std::max(1.0, static_cast<double>(m_wallNs.load()) / cpu) : 1.0;
    }
    std::chrono::milliseconds WorstLateness() const {
        return std::chrono::milliseconds(m_worstLateMs.load());
    }
    std::chrono::milliseconds Allow(std::chrono::milliseconds budget) const {
        const auto stretched = std::chrono::milliseconds(
            static_cast<long long>(static_cast<double>(budget.count()) * Stretch()));
        return stretched + WorstLateness();
    }

  private:
    static long long ThreadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    }

    void Run() {
        using namespace std::chrono;
        constexpr auto kWork = milliseconds(1);
        constexpr auto kSleep = milliseconds(9);
        while (!m_stop) {
            const auto wallStart = steady_clock::now();
            const long long cpuStart = ThreadCpuNs();
            while (ThreadCpuNs() - cpuStart < duration_cast<nanoseconds>(kWork).count()) {
            }
            m_wallNs += duration_cast<nanoseconds>(steady_clock::now() - wallStart).count();
            m_cpuNs += ThreadCpuNs() - cpuStart;

            const auto due = steady_clock::now() + kSleep;
            std::this_thread::sleep_until(due);
            const long long late = duration_cast<milliseconds>(steady_clock::now() - due).count();
            m_worstLateMs = std::max(m_worstLateMs.load(), late);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_wallNs{0};
    std::atomic<long long> m_cpuNs{0};
    std::atomic<long long> m_worstLateMs{0};
    std::thread m_thread;
};

}  // namespace telvix::test
