/*
 * Detects a change in the present ports since the last look, comparing the source's token first
 * and the sorted scans only when needed.
 */
#include "serial/discovery/PortRescan.h"

#include <algorithm>
#include <utility>

namespace telvix::serial {

PortRescan::PortRescan(PortNameSource& source)
    : m_source(source), m_lastToken(source.ChangeToken()), m_last(Normalised(source.ScanPorts())) {}

bool PortRescan::Changed() {
    // Read before the scan, so a port arriving between the two alters the next token and leads to
    // another scan.
    const std::optional<std::uint64_t> token = m_source.ChangeToken();
    if (token && token == m_lastToken) {
        return false;
    }
    m_lastToken = token;
    PortScan now = Normalised(m_source.ScanPorts());
    const bool changed = now.names != m_last.names || now.error != m_last.error;
    m_last = std::move(now);
    return changed;
}

PortScan PortRescan::Normalised(PortScan scan) {
    std::sort(scan.names.begin(), scan.names.end());
    return scan;
}

}  // namespace telvix::serial
