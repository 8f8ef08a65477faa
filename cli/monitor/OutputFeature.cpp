/*
 * Sends reception and link events through one shared writer to standard output and flushes after
 * them. The first flush error stays in m_error: from then on the stream is no longer flushed and
 * Status tells the failure, while the capture file still gets its flushes.
 */
#include "cli/monitor/OutputFeature.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/ExitStatus.h"
#include "cli/OutputErrors.h"
#include "encode/CsvEventWriter.h"
#include "encode/JsonEventWriter.h"

namespace telvix::cli {

namespace {

std::unique_ptr<encode::EventWriter> MakeWriter(OutputFormat format, encode::EventTimeStamp stamp) {
    if (format == OutputFormat::Csv) {
        return std::make_unique<encode::CsvEventWriter>(std::cout, stamp);
    }
    return std::make_unique<encode::JsonEventWriter>(std::cout, stamp);
}

}  // namespace

// The two listeners take a reference to the writer, so m_writer has to stay declared before them
// in the class.
OutputFeature::OutputFeature(OutputFormat format, encode::EventTimeStamp stamp,
                             CaptureFeature& capture)
    : m_block(std::cout, STDOUT_FILENO),
      m_capture(capture),
      m_writer(MakeWriter(format, stamp)),
      m_events(*m_writer, [this] { Flush(); }),
      m_linkEvents(*m_writer, [this] { Flush(); }) {
    std::cout.flush();
}

OutputFeature::~OutputFeature() = default;

void OutputFeature::Flush() {
    // A long event may have failed already while it was written, leaving errno set.
    if (m_error == 0) {
        FlushStream();
    }
    m_capture.Flush();
}

void OutputFeature::FlushLast() {
    if (m_error == 0 && std::cout) {
        FlushStream();
    }
}

void OutputFeature::FlushStream() {
    if (std::cout) {
        // Cleared so that a value left by some earlier call is not taken for the reason this flush
        // failed.
        errno = 0;
        std::cout.flush();
    }
    m_error = OutputErrorOf(std::cout);
}

int OutputFeature::Status() const {
    return m_error != 0 ? ReportOutputFailure(m_error) : kExitOk;
}

}  // namespace telvix::cli
