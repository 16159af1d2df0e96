// The trace: one line per port access, BIOS, DOS or driver call and
// interrupt: the virtual time in microseconds with three decimals, a
// lower-case kind word, then its fields in hex without prefix, e.g.
//   1850.001 out 3c8 00
//   2000.000 irq 0
//   2000.004 int 10 ax=0013
//   2100.000 dos open VORNE.CFG r -> 5
// Text a call writes stands last, in double quotes, with a backslash before
// a quote or a backslash, and \r, \n or \xNN for the other control bytes
// and bytes from 7Fh up:
//   2200.000 dos console "\r\n\r\n"
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <string_view>

namespace files {
class FileInProgress;
}  // namespace files

namespace machine {

// A text as a trace field, quoted as above.
std::string QuotedText(std::string_view text);

class Trace {
 public:
  Trace();
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Returns false, with error() saying why, if the trace cannot be made. A
  // file is written under a temporary name beside its own and put in place
  // by Finish, so it is whole or not there at all, and a link of its name
  // is replaced, never written through (a file with other hard links is
  // refused). A FIFO or a device, such as /dev/stdout, is written as the
  // run goes.
  bool Open(const std::string& path);
  // Puts the trace in place; false, with error() saying why, when it could
  // not be written whole (it is then removed). The machine's end finishes a
  // trace not finished before.
  bool Finish();
  bool enabled() const { return stream_ != nullptr; }
  const std::string& error() const { return error_; }
  void Line(uint64_t now_ns, std::string_view kind, std::string_view fields);

 private:
  std::unique_ptr<files::FileInProgress> file_;
  std::FILE* stream_ = nullptr;  // the open file's, while there is one
  std::string error_;
};

}  // namespace machine
