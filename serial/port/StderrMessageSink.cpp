#include "serial/port/StderrMessageSink.h"

#include <cstdio>

namespace telvix::serial {

void StderrMessageSink::ShowMessage(const std::string& text) {
    // One call per message keeps lines of two threads from interleaving.
    std::string line = text;
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    std::fputs(line.c_str(), stderr);
}

StderrMessageSink& StderrMessageSink::Shared() {
    static StderrMessageSink sink;
    return sink;
}

}  // namespace telvix::serial
