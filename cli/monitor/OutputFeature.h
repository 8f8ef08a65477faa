#pragma once

#include <memory>

#include "cli/BlockOutput.h"
#include "cli/CommandLine.h"
#include "cli/FlushingListener.h"
#include "cli/monitor/CaptureFeature.h"
#include "cli/monitor/FlushingLinkEvents.h"
#include "encode/EventTimeStamp.h"
#include "encode/EventWriter.h"

namespace telvix::cli {

// The monitor's standard output: one line per event, reception and link events alike, each
// written out as soon as it happened, and the `--record` file flushed with it. A flood prints
// thousands of lines a second, flushed once per batch of received bytes.
//
// Events that cannot be written are lost: the monitor should then end rather than run on
// printing nothing (Failed), and close its recordings as on any other end.
class OutputFeature {
  public:
    OutputFeature(OutputFormat format, encode::EventTimeStamp stamp, CaptureFeature& capture);
    ~OutputFeature();
    OutputFeature(const OutputFeature&) = delete;
    OutputFeature& operator=(const OutputFeature&) = delete;

    core::TelemetryListener& Events() { return m_events; }
    // Others that are told of link events (the broker) are added to them.
    FlushingLinkEvents& LinkEvents() { return m_linkEvents; }
    // The events of one batch of received bytes are written out together at its end.
    void BeginBatch() { m_events.BeginBatch(); }
    void EndBatch() { m_events.EndBatch(); }

    bool Failed() const { return m_error != 0; }
    // Writes out what is still held, at the end.
    void FlushLast();
    // kExitOk, or the status of lost output after telling why (see ReportOutputFailure).
    int Status() const;

  private:
    void Flush();
    void FlushStream();

    BlockOutput m_block;
    CaptureFeature& m_capture;
    std::unique_ptr<encode::EventWriter> m_writer;
    int m_error = 0;
    FlushingListener m_events;
    FlushingLinkEvents m_linkEvents;
};

}  // namespace telvix::cli
