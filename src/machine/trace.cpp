#include "machine/trace.h"

#include <cinttypes>

namespace machine {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::Open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void Trace::Line(uint64_t now_ns, std::string_view kind, std::string_view fields) {
  if (!file_) return;
  std::fprintf(file_, "%" PRIu64 ".%03" PRIu64 " %.*s %.*s\n", now_ns / 1000, now_ns % 1000,
               int(kind.size()), kind.data(), int(fields.size()), fields.data());
}

}  // namespace machine
