// vorne-bank: lists, checks, unpacks and packs the program's bank files.
//
//   vorne-bank list    BANK
//   vorne-bank verify  BANK
//   vorne-bank cat     BANK NAME
//   vorne-bank extract BANK [NAMES...] [-C DIR]
//   vorne-bank pack    BANK FILES... [--ascii|--binary] [--dict 1024|2048|4096]
//
// Exit codes: 0 success, 1 a damaged bank, a failed check or a file that
// could not be read or written, 2 a usage error.
//
// Writing is careful in both directions. `pack` builds the whole bank in a
// new file beside the target and renames it into place only when every
// entry is written, so a failure leaves the old bank as it was; a read-only
// bank is refused, and a bank that is a symbolic link is written at the
// link's target. `extract` writes only plain 8.3 names, each into a new file
// created inside DIR (opened relative to DIR, never through a symbolic link)
// and renamed over the target name, so whatever an entry name holds nothing
// lands outside DIR. Neither writes a file that has a second hard link.
// Every entry name in a message is escaped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dcl/explode.h"
#include "dcl/implode.h"
#include "formats/bank.h"
#include "files/files.h"
#include "files/standard_output.h"
#include "formats/entry.h"
#include "vorne_version.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kMainHelp =
    "usage: vorne-bank COMMAND BANK [ARGUMENTS...]\n"
    "       vorne-bank --help | --version\n"
    "\n"
    "commands:\n"
    "  list    BANK                  name, packed and unpacked size, literal mode and\n"
    "                                dictionary size of every entry\n"
    "  verify  BANK                  check that every entry unpacks to its stated size\n"
    "  cat     BANK NAME             write one entry, unpacked, to standard output\n"
    "  extract BANK [NAMES...] [-C DIR]\n"
    "                                unpack entries (all, or the named ones) into DIR\n"
    "  pack    BANK FILES... [--ascii|--binary] [--dict 1024|2048|4096]\n"
    "                                write a new bank holding FILES\n"
    "\n"
    "'vorne-bank COMMAND --help' describes one command.\n"
    "Exit status: 0 success, 1 damaged bank or failed check, 2 usage error.\n";

constexpr const char* kListHelp =
    "usage: vorne-bank list BANK\n"
    "\n"
    "Prints one line per entry: name, packed size, unpacked size, literal mode\n"
    "(binary or ascii) and dictionary size, as the stream's header gives them.\n"
    "A damaged bank is listed up to the damage, which is reported; exit 1.\n";

constexpr const char* kVerifyHelp =
    "usage: vorne-bank verify BANK\n"
    "\n"
    "Unpacks every entry and checks that it unpacks without error to exactly\n"
    "the size its header gives, and that the bank holds nothing but whole\n"
    "entries. Exit 0 when all is well; otherwise the bad entries are listed on\n"
    "standard error and the exit status is 1.\n";

constexpr const char* kCatHelp =
    "usage: vorne-bank cat BANK NAME\n"
    "\n"
    "Writes entry NAME, unpacked, to standard output. NAME is matched as the\n"
    "program matches it: upper-cased, first entry of that name. Nothing is\n"
    "written when the entry is damaged (exit 1).\n";

constexpr const char* kExtractHelp =
    "usage: vorne-bank extract BANK [NAMES...] [-C DIR]\n"
    "\n"
    "Unpacks every entry, or only the NAMES given, into files named as the\n"
    "entries in DIR (default: the current directory, which must exist).\n"
    "Only the first entry of a name is extracted, as only that one can be\n"
    "opened. Entries whose names are not plain 8.3 names are refused, damaged\n"
    "entries are not written; either gives exit 1. Existing files are replaced,\n"
    "symbolic links in DIR are replaced, never written through, and a file with\n"
    "a second hard link is refused.\n";

constexpr const char* kPackHelp =
    "usage: vorne-bank pack BANK FILES... [--ascii|--binary] [--dict 1024|2048|4096]\n"
    "\n"
    "Writes a new bank holding FILES in the order given, each stored under its\n"
    "file name upper-cased, which must be an 8.3 name. --binary (the default)\n"
    "or --ascii chooses how literals are coded, --dict the dictionary size\n"
    "(default 4096). The bank is written whole or not at all: an existing BANK\n"
    "is replaced only once the new one is complete. A read-only BANK, or one\n"
    "with a second hard link, is refused; a BANK that is a symbolic link is\n"
    "written at the link's target and the link stays.\n";

void Complain(const std::string& message) { std::cerr << "vorne-bank: " << message << '\n'; }

int UsageError(const std::string& message, const char* help) {
  Complain(message);
  std::cerr << help;
  return kUsage;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// A bank or a file to pack, read whole through the tools' bounded reader: a
// directory, a device that never ends or a file over its limit gives the
// path and the reason.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::string error;
  auto bytes = ::files::ReadInput(path, error);
  if (!bytes) Complain(path + ": " + error);
  return bytes;
}

using formats::FindEntry;
using formats::ParseBank;
using formats::ParsedBank;

// An entry name made printable for messages: bytes outside 21h..7Eh as \xNN.
std::string Printable(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out.empty() ? "(empty name)" : out;
}

std::string DescribeStop(const ParsedBank& parsed) {
  const std::string at = "at offset " + std::to_string(parsed.stop_offset) + ": ";
  switch (parsed.stop) {
    case formats::BankStop::End:
      return "intact";
    case formats::BankStop::TruncatedHeader:
      return at + "truncated entry header";
    case formats::BankStop::BadHeader:
      return at + "damaged entry header (name length over 12 or a negative size)";
    case formats::BankStop::TruncatedData:
      return at + "entry '" + Printable(parsed.damaged_header->Name()) + "' claims " +
             std::to_string(parsed.damaged_header->packed_size) +
             " packed bytes, more than the bank holds";
  }
  return at + "damaged";
}

struct Unpacked {
  int64_t size = 0;     // the bytes handed on
  std::string problem;  // empty when the entry is whole
};

// Unpacks an entry into `sink` as it is decoded, in the decoder's pieces:
// nothing is kept, so an entry of any size takes the work area and no more.
// Output beyond the header's unpacked size is refused as it arrives, so a
// stream that expands far past its stated size goes no further.
// Stricter than the program: an entry whose stream does not end cleanly is
// reported even when it gave every stated byte.
Unpacked Unpack(const formats::BankEntry& entry, const dcl::WriteFn& sink) {
  Unpacked result;
  formats::EntryOutput output(entry.header.unpacked_size);
  size_t read_at = 0;
  const dcl::ReadFn read = [&](uint8_t* buffer, size_t requested) {
    const size_t count = std::min(requested, entry.packed.size() - read_at);
    std::copy_n(entry.packed.begin() + static_cast<std::ptrdiff_t>(read_at), count, buffer);
    read_at += count;
    return count;
  };
  const dcl::WriteFn write = [&](const uint8_t* buffer, size_t count) {
    return output.Pass(buffer, count, sink);
  };
  std::vector<uint8_t> work_area(dcl::kWorkAreaSize);
  const dcl::ExplodeResult status = dcl::ExplodeStream(read, write, work_area);
  const auto limit = static_cast<size_t>(entry.header.unpacked_size);
  result.size = output.unpacked();
  if (output.overran()) {
    result.problem = "unpacks to more than the " + std::to_string(limit) + " bytes its header says";
  } else if (status != dcl::ExplodeResult::Ok) {
    result.problem = std::string("does not unpack: ") + dcl::Describe(status);
  } else if (!output.Exact()) {
    result.problem = "unpacks to " + std::to_string(result.size) + " bytes, its header says " +
                     std::to_string(limit);
  }
  return result;
}

// The check alone: the decoded bytes are counted, never kept.
Unpacked Check(const formats::BankEntry& entry) {
  return Unpack(entry, [](const uint8_t*, size_t count) { return count; });
}

std::string ModeName(const formats::BankEntry& entry) {
  if (entry.packed.empty()) return "?";
  switch (entry.packed[0]) {
    case 0: return "binary";
    case 1: return "ascii";
    default: return "?";
  }
}

std::string DictionaryName(const formats::BankEntry& entry) {
  if (entry.packed.size() < 2) return "?";
  const unsigned bits = entry.packed[1];
  if (bits < dcl::format::kMinDictionaryBits || bits > dcl::format::kMaxDictionaryBits) return "?";
  return std::to_string(1u << (bits + 6));
}

// The bank and its scan, or nullopt (after a message) when it cannot be read.
struct LoadedBank {
  std::vector<uint8_t> bytes;
  ParsedBank parsed;
};

std::optional<LoadedBank> LoadBank(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  LoadedBank loaded{std::move(*bytes), {}};
  loaded.parsed = ParseBank(loaded.bytes);
  return loaded;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("list takes one bank", kListHelp);
  auto bank = LoadBank(args[0]);
  if (!bank) return kFailed;
  std::printf("%-12s %10s %10s %-6s %5s\n", "NAME", "PACKED", "UNPACKED", "MODE", "DICT");
  for (const auto& entry : bank->parsed.entries) {
    std::printf("%-12s %10d %10d %-6s %5s\n", Printable(entry.header.Name()).c_str(),
                entry.header.packed_size, entry.header.unpacked_size, ModeName(entry).c_str(),
                DictionaryName(entry).c_str());
  }
  ::files::StandardOutputWritten("vorne-bank");  // the listing before the damage; main checks it
  if (!bank->parsed.Intact()) {
    Complain(args[0] + ": damaged " + DescribeStop(bank->parsed));
    return kFailed;
  }
  return kOk;
}

int Verify(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("verify takes one bank", kVerifyHelp);
  auto bank = LoadBank(args[0]);
  if (!bank) return kFailed;
  size_t bad = 0;
  for (const auto& entry : bank->parsed.entries) {
    const Unpacked unpacked = Check(entry);
    if (!unpacked.problem.empty()) {
      ++bad;
      Complain(args[0] + ": entry '" + Printable(entry.header.Name()) + "' at offset " +
               std::to_string(entry.header_offset) + " " + unpacked.problem);
    }
  }
  if (!bank->parsed.Intact()) {
    ++bad;
    Complain(args[0] + ": " + DescribeStop(bank->parsed));
  }
  if (bad != 0) {
    Complain(args[0] + ": FAILED, " + std::to_string(bad) + " problem(s)");
    return kFailed;
  }
  std::printf("%s: %zu entries ok\n", args[0].c_str(), bank->parsed.entries.size());
  return kOk;
}

int Cat(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("cat takes a bank and one entry name", kCatHelp);
  auto bank = LoadBank(args[0]);
  if (!bank) return kFailed;
  const formats::BankEntry* entry = FindEntry(bank->parsed, args[1]);
  if (entry == nullptr) {
    Complain(args[0] + ": no entry '" + Printable(formats::UpperCaseName(args[1])) + "'" +
             (bank->parsed.Intact() ? "" : " before the damage " + DescribeStop(bank->parsed)));
    return kFailed;
  }
  // Checked first, then unpacked again straight to standard output, so a
  // damaged entry writes nothing and a whole one is never held in memory.
  const Unpacked checked = Check(*entry);
  if (!checked.problem.empty()) {
    Complain(args[0] + ": entry '" + Printable(entry->header.Name()) + "' " + checked.problem);
    return kFailed;
  }
  // Whether the bytes got out is checked as every command's output is, in main.
  Unpack(*entry, [](const uint8_t* buffer, size_t count) {
    std::fwrite(buffer, 1, count, stdout);
    return count;
  });
  return kOk;
}

int Extract(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string dir = ".";
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!options_done && args[i] == "--") {
      options_done = true;
    } else if (!options_done && args[i] == "-C") {
      if (i + 1 == args.size()) return UsageError("-C needs a directory", kExtractHelp);
      dir = args[++i];
    } else if (!options_done && args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i], kExtractHelp);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.empty()) return UsageError("extract needs a bank", kExtractHelp);
  const std::string bank_path = positional[0];
  const std::vector<std::string> wanted(positional.begin() + 1, positional.end());

  auto bank = LoadBank(bank_path);
  if (!bank) return kFailed;
  files::Descriptor dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) {
    Complain(dir + ": " + std::strerror(errno));
    return kFailed;
  }

  int status = kOk;
  std::vector<const formats::BankEntry*> chosen;
  if (wanted.empty()) {
    std::set<std::string> seen;
    for (const auto& entry : bank->parsed.entries) {
      // A later entry of the same name can never be opened; extracting it
      // would overwrite the one that can.
      if (seen.insert(entry.header.Name()).second) chosen.push_back(&entry);
    }
  } else {
    for (const std::string& name : wanted) {
      const formats::BankEntry* entry = FindEntry(bank->parsed, name);
      if (entry == nullptr) {
        Complain(bank_path + ": no entry '" + Printable(formats::UpperCaseName(name)) + "'");
        status = kFailed;
      } else {
        chosen.push_back(entry);
      }
    }
  }

  for (const formats::BankEntry* entry : chosen) {
    const std::string name = entry->header.Name();
    if (!formats::IsEntryName(name)) {
      Complain(bank_path + ": entry '" + Printable(name) + "' at offset " +
               std::to_string(entry->header_offset) + " has no plain 8.3 name; not extracted");
      status = kFailed;
      continue;
    }
    // Unpacked straight into the new file, which takes the name only when
    // the entry came out whole; a target that cannot be written is reported
    // after the entry's own damage, which is found first.
    const std::string target = (std::filesystem::path(dir) / name).string();
    std::string error;
    files::FileInProgress file;
    if (!file.OpenAt(dir_fd.get(), name, {}, error)) {
      const Unpacked checked = Check(*entry);
      Complain(checked.problem.empty() ? target + ": " + error
                                       : bank_path + ": entry '" + Printable(name) + "' " + checked.problem +
                                             "; not extracted");
      status = kFailed;
      continue;
    }
    int write_error = 0;
    const Unpacked unpacked = Unpack(*entry, [&](const uint8_t* buffer, size_t count) {
      if (write_error != 0) return count;
      if (std::fwrite(buffer, 1, count, file.stream()) != count) write_error = errno != 0 ? errno : EIO;
      return count;
    });
    if (!unpacked.problem.empty()) {
      Complain(bank_path + ": entry '" + Printable(name) + "' " + unpacked.problem + "; not extracted");
      status = kFailed;
      continue;
    }
    if (write_error != 0) {
      Complain(target + ": " + std::strerror(write_error));
      status = kFailed;
      continue;
    }
    if (!file.Commit(error)) {
      Complain(target + ": " + error);
      status = kFailed;
    }
  }
  if (!bank->parsed.Intact()) {
    Complain(bank_path + ": damaged " + DescribeStop(bank->parsed));
    status = kFailed;
  }
  return status;
}

int Pack(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  dcl::LiteralMode mode = dcl::LiteralMode::Binary;
  unsigned dictionary_size = 4096;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!options_done && args[i] == "--") {
      options_done = true;
    } else if (!options_done && args[i] == "--ascii") {
      mode = dcl::LiteralMode::Ascii;
    } else if (!options_done && args[i] == "--binary") {
      mode = dcl::LiteralMode::Binary;
    } else if (!options_done && args[i] == "--dict") {
      if (i + 1 == args.size()) return UsageError("--dict needs a size", kPackHelp);
      const std::string& value = args[++i];
      if (value == "1024" || value == "2048" || value == "4096") {
        dictionary_size = static_cast<unsigned>(std::stoul(value));
      } else {
        return UsageError("--dict takes 1024, 2048 or 4096, not " + value, kPackHelp);
      }
    } else if (!options_done && args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i], kPackHelp);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 2) return UsageError("pack needs a bank and at least one file", kPackHelp);
  const std::filesystem::path bank_path = positional[0];

  // Every name is checked before anything is read or written.
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = 1; i < positional.size(); ++i) {
    const std::string name = formats::UpperCaseName(std::filesystem::path(positional[i]).filename().string());
    if (!formats::IsEntryName(name)) {
      return UsageError(positional[i] + ": '" + name + "' is not an 8.3 name", kPackHelp);
    }
    if (!seen.insert(name).second) {
      // The program opens the first entry of a name; a second could never
      // be reached.
      return UsageError(positional[i] + ": a second file named " + name, kPackHelp);
    }
    names.push_back(name);
  }

  std::vector<uint8_t> out;
  for (size_t i = 0; i < names.size(); ++i) {
    auto data = ReadFile(positional[i + 1]);
    if (!data) return kFailed;
    if (data->size() > static_cast<size_t>(INT32_MAX)) {
      Complain(positional[i + 1] + ": too large for a bank entry");
      return kFailed;
    }
    const std::vector<uint8_t> packed = dcl::Implode(*data, mode, dictionary_size);
    if (packed.size() > static_cast<size_t>(INT32_MAX)) {
      Complain(positional[i + 1] + ": packs too large for a bank entry");
      return kFailed;
    }
    // Both sizes were checked against the header's fields above.
    const auto header = formats::MakeEntryHeader(names[i], packed.size(), static_cast<int64_t>(data->size()));
    const auto head = formats::EncodeEntryHeader(*header);
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), packed.begin(), packed.end());
  }

  // The new bank goes beside the target and replaces it in one rename; a
  // symbolic link is followed, so the link stays and its target is replaced.
  std::string error;
  if (!files::WriteWhole(bank_path.string(), out, {.refuse_read_only = true, .follow_link = true}, error)) {
    Complain(bank_path.string() + ": " + error);
    return kFailed;
  }
  return kOk;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::cerr << kMainHelp;
    return kUsage;
  }
  const std::string& command = all[0];
  if (IsHelp(command) || command == "help") {
    std::cout << kMainHelp;
    return kOk;
  }
  if (command == "--version") {
    std::cout << "vorne-bank " VORNE_VERSION "\n";
    return kOk;
  }
  struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* help;
  };
  static constexpr Command kCommands[] = {
      {"list", List, kListHelp},          {"verify", Verify, kVerifyHelp},
      {"cat", Cat, kCatHelp},             {"extract", Extract, kExtractHelp},
      {"pack", Pack, kPackHelp},
  };
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    std::vector<std::string> args(all.begin() + 1, all.end());
    for (const std::string& arg : args) {
      if (arg == "--") break;
      if (IsHelp(arg)) {
        std::cout << c.help;
        return kOk;
      }
    }
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      Complain(e.what());
      return kFailed;
    }
  }
  return UsageError("unknown command '" + command + "'", kMainHelp);
}

}  // namespace

// A listing or a verdict that never reached standard output is a failure.
int main(int argc, char** argv) {
  ::files::IgnoreFileSizeSignal();
  return ::files::ExitAfterReport("vorne-bank", Run(argc, argv));
}
