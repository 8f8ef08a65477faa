#pragma once

#include <chrono>
#include <cstdint>

#include "cli/CaptureRecorder.h"
#include "cli/CommandLine.h"
#include "cli/OwnerLoop.h"

namespace telvix::cli {

// The monitor's `--record` file: every byte received, unchanged, for `decode` to read. Without
// the option it records nothing and every call does nothing.
class CaptureFeature {
  public:
    explicit CaptureFeature(const MonitorSettings& settings);

    void Write(std::uint8_t byte) { m_recorder.Write(byte); }
    void Flush() { m_recorder.Flush(); }
    // Bytes that make no event (noise, a frame cut short) reach the file as well, on a timer
    // of `loop`.
    void FlushPeriodically(OwnerLoop& loop);
    // Makes the file, once the port is open. kExitOk, or kExitInputError after telling why:
    // a file that cannot be made is an unusable input.
    int Open();
    // A write failed: the monitor ends rather than record less than it shows.
    bool Failed() const { return !m_recorder.Error().empty(); }
    // Flushes and closes the file. kExitOk, or kExitFailure after telling why.
    int Close();

  private:
    int ReportFailure(int status) const;

    static constexpr std::chrono::milliseconds kFlushPeriod{1000};

    std::string m_path;
    bool m_overwrite;
    CaptureRecorder m_recorder;
};

}  // namespace telvix::cli
