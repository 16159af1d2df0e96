/*
 * Writes trace lines to a stream borrowed from the file object. Open fetches the stream, Line
 * prints while it is set, and Finish clears it before committing, so later lines are dropped and a
 * second Finish commits nothing.
 */
#include "machine/trace.h"

#include <cinttypes>
#include <cstdio>

#include "files/files.h"

namespace machine {

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Plain char may be signed; without the cast, byte E1h could shift to a negative digit index
    // instead of giving \xe1.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Trace::Trace() : file_(std::make_unique<files::FileInProgress>()) {}

Trace::~Trace() { Finish(); }

bool Trace::Open(const std::string& path) {
  error_.clear();
  const bool opened = file_->Open(path, files::WriteRules{}, error_);
  stream_ = file_->stream();
  return opened;
}

bool Trace::Finish() {
  // Without a stream, a trace never opened counts as success, while a recorded error still gives
  // false.
  if (!stream_) return error_.empty();
  stream_ = nullptr;
  return file_->Commit(error_);
}

void Trace::Line(uint64_t now_ns, std::string_view kind, std::string_view fields) {
  if (!stream_) return;
  // The precisions bound the text because a string_view need not end in a null.
  std::fprintf(stream_, "%" PRIu64 ".%03" PRIu64 " %.*s %.*s\n", now_ns / 1000, now_ns % 1000,
               int(kind.size()), kind.data(), int(fields.size()), fields.data());
}

}  // namespace machine
