// The least a byte-by-byte line can cost with the link's structure, without any of its code:
// a reader thread sleeps in poll on a pseudo-terminal, reads each byte as soon as it is there
// and hands it to an owner thread, waiting until the owner has taken it (three wake-ups a byte:
// the reader's poll, the owner, the reader again). A third thread writes one byte every
// 1.04 ms, the 9600-baud line's pace. The figure is the reader's and owner's CPU time as a
// share of one core: no real reception, display or event loop can come in below it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/BenchStream.h"

namespace {

using telvix::bench::ThreadCpuSeconds;

using Clock = std::chrono::steady_clock;

struct Line {
    Line() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    ~Line() {
        close(slave);
        close(master);
    }
    int master = -1;
    int slave = -1;
};

// One byte at a time from the reader to the owner, the reader waiting for the owner.
class HandOver {
  public:
    void Give(unsigned char byte) {
        std::unique_lock lock(m_mutex);
        m_byte = byte;
        m_full = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_full || m_stop; });
    }
    bool Take(unsigned char& byte) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_full || m_stop; });
        if (!m_full) {
            return false;
        }
        byte = m_byte;
        m_full = false;
        m_changed.notify_all();
        return true;
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned char m_byte = 0;
    bool m_full = false;
    bool m_stop = false;
};

void BM_BareByteHandOff(benchmark::State& state) {
    const auto duration = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        Line line;
        HandOver handOver;
        std::atomic<bool> stop{false};
        std::atomic<double> readerCpu{0};
        std::atomic<double> ownerCpu{0};
        std::atomic<long> bytesTaken{0};
        std::thread reader([&] {
            const double start = ThreadCpuSeconds();
            unsigned char byte = 0;
            while (!stop) {
                pollfd entry{line.slave, POLLIN, 0};
                if (poll(&entry, 1, 50) > 0 && read(line.slave, &byte, 1) == 1) {
                    handOver.Give(byte);
                }
            }
            readerCpu = ThreadCpuSeconds() - start;
        });
        std::thread owner([&] {
            const double start = ThreadCpuSeconds();
            unsigned char byte = 0;
            while (handOver.Take(byte)) {
                ++bytesTaken;
            }
            ownerCpu = ThreadCpuSeconds() - start;
        });
        const auto begin = Clock::now();
        auto due = begin;
        long written = 0;
        while (Clock::now() - begin < duration) {
            due += std::chrono::microseconds(1042);
            std::this_thread::sleep_until(due);
            const unsigned char byte = static_cast<unsigned char>(written);
            written += write(line.master, &byte, 1) == 1 ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        reader.join();
        handOver.Stop();
        owner.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.counters["bytes_per_s"] = static_cast<double>(bytesTaken) / seconds;
        state.counters["bytes_lost"] = static_cast<double>(written - bytesTaken);
        state.counters["cpu_percent_of_a_core"] = 100 * (readerCpu + ownerCpu) / seconds;
    }
}
BENCHMARK(BM_BareByteHandOff)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
