/*
 * Routes messages to a replaceable sink or, without one, to the debug log, and formats number
 * lists for them. One mutex guards the sink slot.
 */
#include "terminal/support/Diagnostics.h"

#include "platform/DebugLog.h"

#include <mutex>
#include <string>

namespace pictavo::term {

namespace {
std::mutex sinkLock;
DiagnosticSink &sinkSlot() {
    // Built on first use, so a message sent during static initialization finds a constructed slot.
    static DiagnosticSink sink;
    return sink;
}
} // namespace

void diagnostic(std::string_view message) {
    DiagnosticSink sink;
    {
        // The sink is copied under the lock but called after it is released, so a sink may itself
        // call these functions without deadlock.
        std::lock_guard guard(sinkLock);
        sink = sinkSlot();
    }
    if (sink)
        sink(message);
    else
        DebugLog::log(std::string("terminal: ") + std::string(message));
}

DiagnosticSink setDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard guard(sinkLock);
    DiagnosticSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

std::string byteListText(std::span<const std::uint8_t> bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(bytes[i]);
    }
    return out + "]";
}

std::string paramListText(std::span<const std::int64_t> pars) {
    std::string out = "[";
    for (std::size_t i = 0; i < pars.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(pars[i]);
    }
    return out + "]";
}

} // namespace pictavo::term
