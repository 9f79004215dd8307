#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pictavo::term {

// Diagnostics of the screen model (programming errors it survives, refused arguments). They go to
// the application's diagnostic log unless a sink is installed (tests capture them).
using DiagnosticSink = std::function<void(std::string_view)>;

void diagnostic(std::string_view message);
// Installs a sink (an empty one restores the diagnostic log); returns the previous sink.
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

// Bytes as a diagnostic list: "[27, 91]".
std::string byteListText(std::span<const std::uint8_t> bytes);
// Sequence parameters as a diagnostic list: "[1, 2]".
std::string paramListText(std::span<const std::int64_t> pars);

} // namespace pictavo::term
