// A tool's report on standard output is its result: a listing, a check's
// verdict, the settings shown. One that never arrived (a full disk, a closed
// pipe, > /dev/full) must not end with exit 0.
#pragma once
#include <string_view>

namespace files {

// Flushes standard output (C's stdout and std::cout). True when everything
// written there so far has gone out; otherwise false, after the line
// "TOOL: standard output: REASON" on standard error (once: a later call
// returns false without it). A tool that must have its output out before a
// message on standard error calls it there.
bool StandardOutputWritten(std::string_view tool);

// What `main` returns: `status`, or 1 when it is 0 and the report could not
// be written. Every tool's main ends through it.
int ExitAfterReport(std::string_view tool, int status);

}  // namespace files
