/*
 * Decodes a capture by driving a telemetry monitor over an in-memory display, with the JSON writer
 * attached as the monitor's listener. Recordings recognised as sessions go to the session decoder
 * instead; standard input is not probed and is taken as raw bytes. Raw input is read in chunks but
 * handed over byte by byte, and events reach the output during those calls.
 */
#include "cli/DecodeCommand.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "cli/ExitStatus.h"
#include "cli/OutputErrors.h"
#include "cli/SessionCommands.h"
#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/MonotonicClock.h"
#include "encode/JsonEventWriter.h"
#include "session/RecordingKind.h"
#include "session/SessionReader.h"

namespace telvix::cli {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

int ReportInputError(const std::string& name, int error) {
    std::cerr << "telvix-cli decode: cannot read '" << name << "': " << std::strerror(error)
              << '\n';
    return kExitInputError;
}

}  // namespace

int RunDecode(const DecodeSettings& settings) {
    const std::string& file = settings.file;
    const bool fromStdin = file.empty() || file == "-";
    if (!fromStdin && session::KindOfRecording(file) == session::RecordingKind::Session) {
        return RunSessionDecode(file);
    }
    // Standard input gets a deleter that does nothing, because this function did not open it.
    FilePtr input(fromStdin ? stdin : std::fopen(file.c_str(), "rb"),
                  fromStdin ? [](std::FILE*) { return 0; } : &std::fclose);
    const std::string name = fromStdin ? "standard input" : file;
    if (!input) {
        return ReportInputError(name, errno);
    }

    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    encode::JsonEventWriter writer(std::cout);
    // A file carries no times of its own.
    core::ZeroClock clock;
    monitor.SetListener(writer, clock);

    std::array<unsigned char, 4096> chunk{};
    std::size_t count = 0;
    // Cleared so that a value left by earlier calls is not reported as the cause of a read
    // failure.
    errno = 0;
    // Testing the output first ends the loop once writing has failed, even on endless input.
    while (std::cout && (count = std::fread(chunk.data(), 1, chunk.size(), input.get())) > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(chunk[i]));
        }
        // The events carry all that is printed; the log and repaint records would only grow.
        display.ClearRxLog();
        display.ClearInvalidations();
    }
    // Taken at once: finishing the output sets errno anew (a directory reads as EISDIR here).
    const int readError = std::ferror(input.get()) == 0 ? 0 : errno != 0 ? errno : EIO;
    // The writer and clock are declared after the monitor and so are destroyed before it.
    monitor.ClearListener();
    // An output failure takes precedence over a read error.
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    if (readError != 0) {
        return ReportInputError(name, readError);
    }
    return kExitOk;
}

}  // namespace telvix::cli
