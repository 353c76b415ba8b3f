// Logging: one line per call, to standard error by default. The host may
// replace the sink (and tests capture it). Callers mask secrets before
// logging (maskSecret); log texts are otherwise the system's own.
// Thread-safe.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zentu {

using LogSink = std::function<void(std::string_view line)>;

// Lines longer than 8192 bytes are cut at a character boundary and end in "…".
void logLine(std::string_view line);
// Replaces the sink; an empty function restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// "***" for any non-empty secret, "" for an empty one.
std::string maskSecret(std::string_view secret);

}  // namespace zentu
