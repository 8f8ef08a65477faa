// Sessions: decoding a session file through the same reception and display logic as the core
// benchmark (compare with BM_CoreSimulatorStream), and opening a day-equivalent session and
// showing the state at a point of it, as a replay's seek does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>

#include "bench/BenchStream.h"
#include "bench/SessionFile.h"
#include "core/model/TelemetryListener.h"
#include "replay/EventExport.h"
#include "replay/SessionPlayback.h"
#include "replay/SessionPlayer.h"
#include "session/SessionEventLog.h"
#include "session/SessionReader.h"
#include "session/SessionRecording.h"
#include "session/SessionWriter.h"

namespace telvix::bench {
namespace {

using std::chrono::nanoseconds;

class EventSink : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent& event) override {
        benchmark::DoNotOptimize(event.state.Field(core::TelemetryField::Speed).value);
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        benchmark::DoNotOptimize(event.crcErrors);
    }
    void OnReply(const core::ReplyEvent& event) override { benchmark::DoNotOptimize(event.reply); }
};

// Opens the session and decodes it from its start up to `until` (its whole length by default).
bool DecodeUntil(const std::string& path, nanoseconds until, core::TelemetryListener& sink) {
    session::SessionReader reader;
    if (!reader.Open(path) || !reader.TimeSpan()) {
        return false;
    }
    replay::SessionPlayback playback;
    playback.SetListener(sink);
    return reader.ForEachChunk({}, [&](const session::Chunk& chunk) {
        if (chunk.mono > until) {
            return false;
        }
        playback.Play(chunk);
        return true;
    });
}

void BM_SessionDecode(benchmark::State& state) {
    static const SessionFile file("telvix-bench-decode", 2000, 64);
    EventSink sink;
    for (auto _ : state) {
        if (!DecodeUntil(file.Path(), nanoseconds::max(), sink)) {
            state.SkipWithError("the session could not be read");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes()));
}
BENCHMARK(BM_SessionDecode)->Unit(benchmark::kMillisecond);

// What recording adds to monitoring, in-process: the same decoding with every chunk and every
// event (its JSON line) stored, committed every 4 MB of chunks (200 ms at 20 MB/s). Compare the
// rate with BM_SessionDecode. The argument is the chunks' size: 64 bytes as a slow line hands
// them over, 4 KiB as reads under a flood do, where the frames' events are most of the work.
void BM_SessionRecord(benchmark::State& state) {
    const Stream stream = SimulatorStream(2000, false);
    const auto chunkSize = static_cast<std::size_t>(state.range(0));
    const std::size_t chunksACommit = (4u << 20) / chunkSize;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("telvix-bench-record-" + std::to_string(getpid()) + ".telvix"))
                                 .string();
    for (auto _ : state) {
        session::SessionWriter writer;
        session::ChunkClock clock;
        session::SessionEventLog eventLog(writer, clock);
        replay::SessionPlayback monitor;
        monitor.SetListener(eventLog);
        if (!writer.Create(path, {}, session::ExistingFile::Replace)) {
            state.SkipWithError("the session could not be created");
            break;
        }
        std::size_t index = 0;
        for (std::size_t at = 0; at < stream.bytes.size(); at += chunkSize, ++index) {
            const std::size_t end = std::min(stream.bytes.size(), at + chunkSize);
            const session::Chunk chunk{
                std::chrono::microseconds(index), std::chrono::microseconds(index),
                session::Direction::Received,
                std::vector<std::uint8_t>(stream.bytes.begin() + at, stream.bytes.begin() + end)};
            clock.Set(chunk);
            monitor.Play(chunk);
            writer.AddChunk(chunk);
            // A failure to write is kept by the writer and told by Close.
            if (index % chunksACommit == chunksACommit - 1) {
                static_cast<void>(writer.Commit());
            }
        }
        if (!writer.Close()) {
            state.SkipWithError("the session could not be written");
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    session::RemoveSessionFile(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
}
BENCHMARK(BM_SessionRecord)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The same, recorded as the front ends record: SessionRecording, whose file is written on a
// thread of its own. The CPU column is the decoding thread's share (the chunks and the events'
// lines handed over); the wall time includes waiting at the end for the file to be finished.
void BM_SessionRecordOnThread(benchmark::State& state) {
    const Stream stream = SimulatorStream(2000, false);
    const auto chunkSize = static_cast<std::size_t>(state.range(0));
    const std::size_t chunksACommit = (4u << 20) / chunkSize;
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("telvix-bench-record-thread-" + std::to_string(getpid()) + ".telvix"))
            .string();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(stream.bytes.data()), stream.bytes.size());
    for (auto _ : state) {
        session::SessionRecording recording;
        replay::SessionPlayback monitor;
        monitor.SetListener(recording.EventLog());
        if (!recording.Start(path, {}, 0, {}, session::ExistingFile::Replace)) {
            state.SkipWithError("the session could not be created");
            break;
        }
        std::size_t index = 0;
        for (std::size_t at = 0; at < bytes.size(); at += chunkSize, ++index) {
            const auto chunk = bytes.subspan(at, std::min(chunkSize, bytes.size() - at));
            recording.OnReceived(chunk, std::chrono::microseconds(index));
            monitor.Play(session::Chunk{std::chrono::microseconds(index),
                                        recording.EventClock().Now(), session::Direction::Received,
                                        std::vector<std::uint8_t>(chunk.begin(), chunk.end())});
            // A failure to write is kept by the recording and told by Close.
            if (index % chunksACommit == chunksACommit - 1) {
                static_cast<void>(recording.Commit());
            }
        }
        if (!recording.Close()) {
            state.SkipWithError("the session could not be written");
        }
    }
    session::RemoveSessionFile(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
}
BENCHMARK(BM_SessionRecordOnThread)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// Takes what an export writes and keeps none of it: its bytes and lines are counted.
class CountingBuffer : public std::streambuf {
  public:
    std::size_t Bytes() const { return m_bytes; }
    std::size_t Lines() const { return m_lines; }

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            ++m_bytes;
            m_lines += c == '\n' ? 1 : 0;
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const auto size = static_cast<std::size_t>(count);
        m_bytes += size;
        m_lines += static_cast<std::size_t>(std::count(text, text + size, '\n'));
        return count;
    }

  private:
    std::size_t m_bytes = 0;
    std::size_t m_lines = 0;
};

// telvix-cli export of a whole session (20,000 frames of the simulator's stream) in each
// format: the items are events, so the time per event of CSV and JSON Lines compare directly.
// Most of it is the writer's: the decoding is the same for both (see BM_SessionDecode).
void BM_SessionExport(benchmark::State& state) {
    static const SessionFile file("telvix-bench-export", 20'000, 4096);
    const bool csv = state.range(0) == 0;
    state.SetLabel(csv ? "csv" : "jsonl");
    std::size_t events = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        session::SessionReader reader;
        CountingBuffer counted;
        std::ostream out(&counted);
        if (!reader.Open(file.Path()) ||
            !replay::ExportEvents(reader,
                                  csv ? replay::ExportFormat::Csv : replay::ExportFormat::JsonLines,
                                  {}, out)) {
            state.SkipWithError("the session could not be read");
        }
        events += counted.Lines() - (csv ? 1 : 0);  // a CSV header line first
        bytes += counted.Bytes();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(events));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SessionExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 864,000 frames, a frame a chunk, with the events table a recording writes: open the session
// and show the state at a point of it, as a replay's seek does (SessionPlayer::SeekTo).
void BM_DaySessionOpenAndSeek(benchmark::State& state) {
    static const SessionFile file("telvix-bench-day", 864'000, 138, Events::Recorded);
    const double share = static_cast<double>(state.range(0)) / 100.0;
    const auto to = nanoseconds(
        static_cast<std::int64_t>(static_cast<double>(file.Duration().count()) * share));
    for (auto _ : state) {
        session::SessionReader reader;
        replay::SessionPlayer player(reader);
        if (!reader.Open(file.Path()) || !player.Open() || !player.SeekTo(to) ||
            !player.SeeksFromEvents()) {
            state.SkipWithError("the session could not be read or seeks from its start");
        }
        benchmark::DoNotOptimize(player.Monitor().CrcErrors());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file.Path())) / 1e6;
}
BENCHMARK(BM_DaySessionOpenAndSeek)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same day without its events table: the state at a point is decoded from the start.
void BM_DaySessionWithoutEventsOpenAndSeek(benchmark::State& state) {
    static const SessionFile file("telvix-bench-day-bare", 864'000, 138);
    const auto to = file.Duration() / 2;
    for (auto _ : state) {
        session::SessionReader reader;
        replay::SessionPlayer player(reader);
        if (!reader.Open(file.Path()) || !player.Open() || !player.SeekTo(to)) {
            state.SkipWithError("the session could not be read");
        }
        benchmark::DoNotOptimize(player.Monitor().CrcErrors());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file.Path())) / 1e6;
}
BENCHMARK(BM_DaySessionWithoutEventsOpenAndSeek)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file: open, and read the chunks of one second from any point through the time
// index (what a replay needs once the state is known).
void BM_DaySessionOpenAndReadAt(benchmark::State& state) {
    static const SessionFile file("telvix-bench-day-read", 864'000, 138);
    const auto from = file.Duration() / 2;
    for (auto _ : state) {
        session::SessionReader reader;
        std::size_t chunks = 0;
        if (!reader.Open(file.Path()) ||
            !reader.ForEachChunk(from, [&](const session::Chunk& chunk) {
                ++chunks;
                return chunk.mono < from + std::chrono::seconds(1);
            })) {
            state.SkipWithError("the session could not be read");
        }
        benchmark::DoNotOptimize(chunks);
    }
}
BENCHMARK(BM_DaySessionOpenAndReadAt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvix::bench
