#include "machine/trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace machine {

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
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

Trace::~Trace() { Finish(); }

void Trace::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool Trace::Open(const std::string& path) {
  Discard();
  path_ = path;
  error_.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    // A FIFO or a device, or a link to one such as /dev/stdout, takes the
    // lines as they come.
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error_ = std::strerror(errno);
    return file_ != nullptr;
  }
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error_ = "is a directory";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error_ = "is not a regular file";
    return false;
  }
  if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    error_ = "has " + std::to_string(st.st_nlink) + " hard links; not replaced, as its other names would keep the old lines";
    return false;
  }
  const std::filesystem::path target(path);
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // A replaced file keeps its permissions; a new one gets the user's usual.
  mode_t mode = 0;
  if (exists && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  ::fchmod(fd, mode);
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    error_ = std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  temporary_ = temporary;
  return true;
}

bool Trace::Finish() {
  if (!file_) return error_.empty();
  bool ok = std::fflush(file_) == 0 && (temporary_.empty() || ::fsync(::fileno(file_)) == 0);
  if (!ok) error_ = std::strerror(errno);
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = std::strerror(errno);
  }
  file_ = nullptr;
  if (ok && !temporary_.empty() && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    ok = false;
    error_ = std::strerror(errno);
  }
  if (ok) temporary_.clear();
  Discard();
  return ok;
}

void Trace::Line(uint64_t now_ns, std::string_view kind, std::string_view fields) {
  if (!file_) return;
  std::fprintf(file_, "%" PRIu64 ".%03" PRIu64 " %.*s %.*s\n", now_ns / 1000, now_ns % 1000,
               int(kind.size()), kind.data(), int(fields.size()), fields.data());
}

}  // namespace machine
