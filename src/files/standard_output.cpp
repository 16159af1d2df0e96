#include "files/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace files {

bool StandardOutputWritten(std::string_view tool) {
  static bool reported = false;
  if (reported) return false;
  // A write that failed before now has had its bytes dropped from C's
  // buffer, so the flush below may succeed with nothing to write: its
  // reason is the one it left in errno.
  const bool failed_before = std::ferror(stdout) != 0;
  const int reason_before = errno;
  // C's buffer first: std::cout, in step with it, holds nothing of its own,
  // and flushing it first would take the reason with the first failure.
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  flushed = static_cast<bool>(std::cout.flush()) && flushed;
  const int reason = errno != 0 ? errno : failed_before ? reason_before : 0;
  if (flushed && !std::ferror(stdout)) return true;
  reported = true;
  std::cerr << tool << ": standard output: " << (reason != 0 ? std::strerror(reason) : "write error") << '\n';
  return false;
}

int ExitAfterReport(std::string_view tool, int status) {
  const bool written = StandardOutputWritten(tool);
  return written || status != 0 ? status : 1;
}

}  // namespace files
