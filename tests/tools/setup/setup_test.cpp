// vorne-setup: every named setting and its limits, the write rules of the
// program's own settings write, show --json read back, the score table and
// the saved games as the menu shows them, and the keys pressed in a
// terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "actions.h"
#include "fields.h"
#include "files.h"
#include "formats/records.h"
#include "hardware/device_ports.h"
#include "report.h"
#include "support/dataset.h"
#include "support/support.h"
#include "terminal_keys.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 37);
  return bytes;
}

formats::SettingsRecord RecordOf(const std::vector<uint8_t>& bytes) {
  formats::SettingsRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::vector<uint8_t> BytesOf(const formats::SettingsRecord& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return {p, p + sizeof record};
}

test::RunResult RunSetup(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--dir", dir.string()});
  auto result = test::RunExecutable(VORNE_SETUP_PATH, args, 60);
  if (result.timed_out) ADD_FAILURE() << "vorne-setup did not finish";
  return result;
}

// Each assignment changes exactly its bytes, or is refused and changes none.
TEST(SetupFields, EveryFieldTakesWhatTheMenuAcceptsAndNothingElse) {
  struct Case {
    const char* assignment;
    std::map<size_t, uint8_t> bytes;  // empty: refused
  };
  const Case cases[] = {
      {"sound=sb16", {{0, 2}}},
      {"sound=SB8", {{0, 3}}},
      {"sound=none", {{0, 0}}},
      {"SoundDevice=3", {{0, 3}}},
      {"sound=1", {}},
      {"sound=sb", {}},
      {"grey-scale=yes", {{2, 1}}},
      {"grey-scale=off", {{2, 0}}},
      {"grey-scale=2", {}},
      {"music-off=true", {{3, 1}}},
      {"slow-palette=1", {{49, 1}}},
      {"slow-palette=maybe", {}},
      {"sb-port=220", {{6, 0x20}, {7, 0x02}}},
      {"sb-port=0x240", {{6, 0x40}, {7, 0x02}}},
      {"sb-port=280h", {{6, 0x80}, {7, 0x02}}},
      {"sb-port=FFF0", {{6, 0xF0}, {7, 0xFF}}},
      {"sb-port=FFF1", {}},  // the card's sixteen ports would pass 65535
      {"sb-port=3A", {}},    // its reset port would be the timer's
      {"sb-port=3C0", {}},   // the VGA
      {"sb-port=1F8", {}},   // the game port
      {"sb-port=21x", {}},
      {"sb-port=", {}},
      {"sb-irq=2", {{8, 2}}},
      {"sb-irq=7", {{8, 7}}},
      {"sb-irq=1", {}},
      {"sb-irq=8", {}},
      {"sb-irq=-5", {}},
      {"video=tseng", {{9, 0}}},
      {"video=trident", {{9, 1}}},
      {"video=single-page", {{9, 2}}},
      {"video=3", {}},
      {"progress=2.10", {{19, 2}, {20, 10}}},
      {"progress=255.0", {{19, 255}, {20, 0}}},
      {"progress=256.1", {}},
      {"progress=3", {}},
      {"keys.left=left", {{42, 75}}},
      {"keys.right=Right", {{43, 77}}},
      {"keys.up=w", {{44, 17}}},
      {"keys.down=kp2", {{45, 80}}},
      {"keys.fire1=lctrl", {{46, 29}}},
      {"keys.fire1=rctrl", {{46, 29}}},  // the handler drops E0h: one code for both
      {"keys.fire2=alt", {{47, 56}}},
      {"keys.fire2=none", {{47, 0}}},
      {"keys.fire2=1", {{47, 2}}},       // a digit alone is the digit's key
      {"keys.fire2=57", {{47, 57}}},
      {"keys.fire2=0x1D", {{47, 29}}},
      {"keys.fire2=127", {{47, 127}}},
      {"keys.fire2=128", {}},            // a break code: never pressed
      {"keys.fire2=banana", {}},
      {"JoystickOn=1", {}},              // the detection writes it at every start
      {"ProgressMinor=3", {}},
      {"colour=red", {}},
      {"sound", {}},
  };
  const std::vector<uint8_t> before = Pattern(53, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    formats::SettingsRecord record = RecordOf(before);
    std::string error;
    const bool ok = setup::Assign(record, c.assignment, error);
    EXPECT_EQ(ok, !c.bytes.empty()) << error;
    std::vector<uint8_t> expected = before;
    for (const auto& [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(BytesOf(record), expected);
    if (!ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The tool's table of named settings and its unused ranges together cover
// every byte of the record once: a field the record gains or moves cannot
// be left out of `show` or kept as "unused".
TEST(SetupFields, TheFieldsAndTheUnusedRangesCoverTheRecordOnce) {
  const std::vector<uint8_t> bytes = Pattern(sizeof(formats::SettingsRecord), 1);
  std::vector<int> covered(bytes.size(), 0);
  for (const setup::Setting& setting : setup::Describe(RecordOf(bytes))) {
    SCOPED_TRACE(setting.record_name);
    ASSERT_LT(setting.offset, bytes.size());
    // One byte, or a little-endian word (the card's port).
    const size_t width = setting.value == bytes[setting.offset] ? 1 : 2;
    ASSERT_LE(setting.offset + width, bytes.size());
    if (width == 2) {
      EXPECT_EQ(setting.value, uint32_t(bytes[setting.offset] | bytes[setting.offset + 1] << 8));
    }
    for (size_t i = 0; i < width; ++i) ++covered[setting.offset + i];
  }
  for (const setup::ByteRange& range : setup::kUnusedRanges)
    for (size_t i = 0; i < range.length; ++i) ++covered[range.offset + i];
  for (size_t i = 0; i < covered.size(); ++i) EXPECT_EQ(covered[i], 1) << "byte " << i;
}

// What `show` says of SoundDevice is what the menu does with it: the two
// Sound Blaster values at their rates, every other value no music.
TEST(SetupFields, TheSoundDeviceMeaningsAreTheMenus) {
  for (unsigned v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    formats::SettingsRecord record = RecordOf(Pattern(sizeof record, 0));
    record.SoundDevice = uint8_t(v);
    std::string meaning;
    for (const setup::Setting& setting : setup::Describe(record))
      if (setting.record_name == "SoundDevice") meaning = setting.meaning;
    EXPECT_EQ(meaning.rfind("Sound Blaster", 0) == 0, formats::IsSoundBlaster(uint8_t(v))) << meaning;
    if (v == formats::kSoundBlasterFast) {
      EXPECT_THAT(meaning, HasSubstr("16393 Hz"));
    } else if (v == formats::kSoundBlasterSlow) {
      EXPECT_THAT(meaning, HasSubstr("8196 Hz"));
    }
  }
}

// The tool refuses exactly the ports the menu and its host refuse: one
// table of the PC's device ports for all three.
TEST(SetupFields, TheCardPortsRefusedAreTheOnesTheMenuRefuses) {
  for (uint32_t base = 0; base <= 0xFFFF; ++base) {
    formats::SettingsRecord record{};
    std::string error;
    char text[16];
    std::snprintf(text, sizeof text, "sb-port=%X", base);
    ASSERT_EQ(setup::Assign(record, text, error), hw::SoundBlasterPortsClear(base)) << text << ": " << error;
  }
  // Where the tool's own list once differed: the VGA's block past its
  // decoded ports, and the ports round the keyboard controller.
  struct Case {
    const char* port;
    bool accepted;
  } cases[] = {{"3B1", true},  {"3DB", true},  {"3DC", true},   {"3B5", false}, {"3CA", false},
               {"52", false},  {"62", false},  {"65", true},    {"73", true},   {"3A", false},
               {"14", false},  {"220", true},  {"FFF0", true},  {"FFF1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    formats::SettingsRecord record{};
    std::string error;
    EXPECT_EQ(setup::Assign(record, std::string("sb-port=") + c.port, error), c.accepted) << error;
    auto menu = test::RunExecutable(VORNE_MENU_PATH, {"--sb-port", c.port, "--help"}, 30);
    EXPECT_EQ(menu.exit_code, c.accepted ? 0 : 64) << menu.err;
  }
}

TEST(SetupFields, TerminalSequencesAreTheKeysThatSendThem) {
  using Kind = setup::KeyPress::Kind;
  struct Case {
    const char* sequence;
    Kind kind;
    uint8_t code;
  };
  const Case cases[] = {
      {"a", Kind::Key, 30},       {"A", Kind::Key, 30},       {"1", Kind::Key, 2},        {"!", Kind::Key, 2},
      {"0", Kind::Key, 11},       {" ", Kind::Key, 57},       {"\r", Kind::Key, 28},      {"\t", Kind::Key, 15},
      {"\x7F", Kind::Key, 14},    {"/", Kind::Key, 53},       {"\\", Kind::Key, 43},      {"`", Kind::Key, 41},
      {"\x01", Kind::Key, 29},    {"\x1B" "a", Kind::Key, 56}, {"\x1B[A", Kind::Key, 72},  {"\x1B[D", Kind::Key, 75},
      {"\x1BOB", Kind::Key, 80},  {"\x1B[1;5C", Kind::Key, 77}, {"\x1B[5~", Kind::Key, 73}, {"\x1B[3~", Kind::Key, 83},
      {"\x1BOP", Kind::Key, 59},  {"\x1B[15~", Kind::Key, 63}, {"\x1B[24~", Kind::Key, 88}, {"\x1B[[A", Kind::Key, 59},
      {"\x1B", Kind::Cancel, 0},  {"\x1B\x1B", Kind::Cancel, 0}, {"\x1B[99~", Kind::Unknown, 0}, {"\xC3", Kind::Unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
    const setup::KeyPress press = setup::DecodeKey(c.sequence);
    EXPECT_EQ(press.kind, c.kind);
    EXPECT_EQ(press.code, c.code);
  }
}

class SetupTool : public ::testing::Test {
 protected:
  test::ScratchDir dir_;
};

TEST_F(SetupTool, SetWritesTheWholeRecordAndKeepsEveryOtherByte) {
  const std::vector<uint8_t> before = Pattern(53, 9);
  dir_.Write("vorne.cfg", before);  // found in any letter case, and kept in it
  const auto result = RunSetup(dir_.path(), {"set", "sound=sb8", "keys.fire1=space", "progress=4.2"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<uint8_t> expected = before;
  expected[0] = 3;
  expected[46] = 57;
  expected[19] = 4;
  expected[20] = 2;
  EXPECT_EQ(dir_.Read("vorne.cfg"), expected);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"vorne.cfg"}) << "no side file left, no second file";

  // No file: the record starts from zeros, as the program reads it; a short
  // file gives what it holds.
  fs::remove(dir_ / "vorne.cfg");
  EXPECT_EQ(RunSetup(dir_.path(), {"set", "video=single-page"}).exit_code, 0);
  std::vector<uint8_t> fresh(53, 0);
  fresh[9] = 2;
  EXPECT_EQ(dir_.Read("VORNE.CFG"), fresh);
  dir_.Write("VORNE.CFG", std::vector<uint8_t>{2, 0, 1});
  EXPECT_EQ(RunSetup(dir_.path(), {"set", "music-off=yes"}).exit_code, 0);
  std::vector<uint8_t> grown(53, 0);
  grown[0] = 2;
  grown[2] = 1;
  grown[3] = 1;
  EXPECT_EQ(dir_.Read("VORNE.CFG"), grown);
}

TEST_F(SetupTool, NothingIsWrittenWhenAValueOrTheFileIsRefused) {
  const std::vector<uint8_t> before = Pattern(53, 3);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> prepare;
    int exit_code;
    const char* message;
  };
  auto none = [](const fs::path&) {};
  const Case cases[] = {
      {"a bad value after good ones", {"set", "sound=sb16", "video=7"}, none, 2, "video takes"},
      {"an unknown field", {"set", "loudness=11"}, none, 2, "no setting named 'loudness'"},
      {"no assignment", {"set"}, none, 2, "usage"},
      {"a read-only file",
       {"set", "sound=sb16"},
       [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::group_read); },
       1,
       "read-only: change the file's permissions"},
      {"a second hard link",
       {"set", "sound=sb16"},
       [](const fs::path& f) { fs::create_hard_link(f, f.parent_path() / "other"); },
       1,
       "hard links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    dir.Write("VORNE.CFG", before);
    c.prepare(dir / "VORNE.CFG");
    const auto result = RunSetup(dir.path(), c.args);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(dir.Read("VORNE.CFG"), before);
    fs::permissions(dir / "VORNE.CFG", fs::perms::owner_all);
  }

  // A symbolic link is not written through, and its target stays as it was.
  dir_.Write("elsewhere", before);
  fs::create_symlink("elsewhere", dir_ / "VORNE.CFG");
  const auto linked = RunSetup(dir_.path(), {"set", "sound=sb16"});
  EXPECT_EQ(linked.exit_code, 1);
  EXPECT_THAT(linked.err, HasSubstr("symbolic link"));
  EXPECT_EQ(dir_.Read("elsewhere"), before);
  EXPECT_TRUE(fs::is_symlink(dir_ / "VORNE.CFG"));
}

// In a directory the tool cannot create a file in, a writable VORNE.CFG is
// written over in place, as the program does. Run as root, the tool runs as
// an unprivileged user on a file that user owns, in a directory it cannot
// write to.
TEST_F(SetupTool, WritesInPlaceWhereNoFileCanBeMadeBesideIt) {
  dir_.Write("VORNE.CFG", Pattern(60, 5));
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    ASSERT_EQ(::chown((dir_ / "VORNE.CFG").c_str(), kNobody, kNobody), 0);
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  } else {
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Run from the directory itself, so that the checkout's directories
  // above it need not be open to the other user.
  const std::vector<std::string> args = {"--dir", ".", "set", "sound=sb16"};
  const test::RunResult run = root ? test::RunExecutableAs(kNobody, VORNE_SETUP_PATH, args, 60, dir_.path())
                                   : test::RunExecutable(VORNE_SETUP_PATH, args, 60, dir_.path());
  fs::permissions(dir_.path(), fs::perms::owner_all);
  if (run.exit_code == 125) GTEST_SKIP() << "cannot run as another user here";
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<uint8_t> expected = Pattern(53, 5);
  expected[0] = 2;
  EXPECT_EQ(dir_.Read("VORNE.CFG"), expected) << "the record whole, the bytes past it gone as the program writes it";
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"VORNE.CFG"});
}

// An install: the user's directory over the data directory. A file in the
// user's directory hides the data directory's; writes go to the user's
// directory, made on the first write, and never to the data directory.
TEST_F(SetupTool, AnInstallReadsThroughTheUserDirectoryAndWritesOnlyThere) {
  fs::create_directory(dir_ / "data");
  dir_.Write("data/VORNE.CFG", Pattern(53, 1));
  dir_.Write("data/VORNE.TOP", Pattern(100, 2));
  const setup::Place place{dir_ / "user", dir_ / "data"};
  setup::RecordFile settings = setup::ReadRecordFile(place, "VORNE.CFG", 53);
  EXPECT_EQ(settings.path, dir_ / "data" / "VORNE.CFG");
  EXPECT_EQ(settings.bytes, Pattern(53, 1));

  formats::SettingsRecord record = RecordOf(settings.bytes);
  record.SoundDevice = 2;
  std::string error;
  ASSERT_TRUE(setup::WriteSettings(place, record, error)) << error;
  EXPECT_EQ(dir_.Read("user/VORNE.CFG"), BytesOf(record));
  EXPECT_EQ(dir_.Read("data/VORNE.CFG"), Pattern(53, 1));
  EXPECT_EQ(setup::ReadRecordFile(place, "VORNE.CFG", 53).path, dir_ / "user" / "VORNE.CFG");
  EXPECT_EQ(setup::ReadRecordFile(place, "vorne.top", 100).path, dir_ / "data" / "VORNE.TOP");
}

// A small reader for what show --json prints: objects, arrays, strings,
// integers and null.
struct Json {
  std::variant<std::nullptr_t, long, std::string, std::vector<Json>, std::map<std::string, Json>> v;
  const Json& operator[](const std::string& key) const { return std::get<4>(v).at(key); }
  const std::vector<Json>& Array() const { return std::get<3>(v); }
  long Number() const { return std::get<1>(v); }
  const std::string& String() const { return std::get<2>(v); }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  Json Value() {
    Skip();
    if (Eat('{')) {
      std::map<std::string, Json> object;
      Skip();
      if (Eat('}')) return {object};
      do {
        Skip();
        std::string key = String();
        Skip();
        Expect(':');
        object[key] = Value();
        Skip();
      } while (Eat(','));
      Expect('}');
      return {object};
    }
    if (Eat('[')) {
      std::vector<Json> array;
      Skip();
      if (Eat(']')) return {array};
      do array.push_back(Value());
      while (Skip(), Eat(','));
      Expect(']');
      return {array};
    }
    if (s_.substr(at_, 4) == "null") {
      at_ += 4;
      return {nullptr};
    }
    if (at_ < s_.size() && s_[at_] == '"') return {String()};
    size_t used = 0;
    const long n = std::stol(std::string(s_.substr(at_)), &used);
    at_ += used;
    return {n};
  }
  bool AtEnd() {
    Skip();
    return at_ == s_.size();
  }

 private:
  void Skip() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  bool Eat(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_));
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c == '\\') {
        c = s_[at_++];
        if (c == 'u') {
          // A code point, in UTF-8 as any JSON reader gives it (the tool
          // writes none above U+07FF).
          const int code = std::stoi(std::string(s_.substr(at_, 4)), nullptr, 16);
          if (code < 0x80) {
            out += char(code);
          } else {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
          }
          at_ += 4;
          continue;
        }
      }
      out += c;
    }
    Expect('"');
    return out;
  }
  std::string_view s_;
  size_t at_ = 0;
};

TEST_F(SetupTool, ShowJsonReadBackIsTheRecord) {
  for (uint8_t seed : {uint8_t(0), uint8_t(77), uint8_t(200)}) {
    SCOPED_TRACE(int(seed));
    const std::vector<uint8_t> record = Pattern(53, seed);
    dir_.Write("VORNE.CFG", record);
    const auto result = RunSetup(dir_.path(), {"show", "--json"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    JsonReader reader(result.out);
    const Json json = reader.Value();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(json["bytes_read"].Number(), 53);
    EXPECT_EQ(json["file"].String(), (dir_ / "VORNE.CFG").string());

    std::vector<uint8_t> rebuilt(53, 0xEE);
    for (const Json& s : json["settings"].Array()) {
      const size_t offset = size_t(s["offset"].Number());
      const long value = s["value"].Number();
      rebuilt[offset] = uint8_t(value);
      if (s["field"].String() == "SbPort") rebuilt[offset + 1] = uint8_t(value >> 8);
      EXPECT_FALSE(s["meaning"].String().empty());
    }
    for (const Json& u : json["unused"].Array()) {
      const std::string& hex = u["bytes"].String();
      for (size_t i = 0; i < hex.size() / 2; ++i)
        rebuilt[size_t(u["offset"].Number()) + i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    EXPECT_EQ(rebuilt, record);
  }

  // A directory named in UTF-8 comes back as it is named; a name that is
  // no UTF-8 still gives JSON that reads.
  for (const std::string name : {"caf\xC3\xA9 \xE2\x82\xAC", "bad\xFF\xC3"}) {
    SCOPED_TRACE(name);
    const fs::path dir = dir_ / name;
    fs::create_directory(dir);
    dir_.Write(name + "/VORNE.CFG", Pattern(53, 1));
    const auto result = RunSetup(dir, {"show", "--json"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    JsonReader reader(result.out);
    const Json json = reader.Value();
    EXPECT_TRUE(reader.AtEnd());
    if (name.rfind("caf", 0) == 0) {
      EXPECT_EQ(json["file"].String(), (dir / "VORNE.CFG").string());
    }
  }

  // The text form names the file and the values' meanings.
  std::vector<uint8_t> record(53, 0);
  record[0] = 2;
  record[6] = 0x20;
  record[7] = 0x02;
  record[9] = 2;
  record[46] = 29;
  dir_.Write("VORNE.CFG", record);
  const auto text = RunSetup(dir_.path(), {"show"});
  EXPECT_EQ(text.exit_code, 0);
  for (const char* line : {"SoundDevice        2  Sound Blaster, 16393 Hz", "SbPort          220h  port 220h",
                           "any VGA, one page",
                           "KeyCodeFire1      29  lctrl", "KeyCodeLeft        0  none: no key"})
    EXPECT_THAT(text.out, HasSubstr(line));
  fs::remove(dir_ / "VORNE.CFG");
  EXPECT_THAT(RunSetup(dir_.path(), {"show"}).out, HasSubstr("VORNE.CFG: none; every byte reads as 0"));
}

TEST_F(SetupTool, ScoresShowWhichRowsTheMenuDraws) {
  formats::ScoreRecord table = test::MinimalScores();
  // Row 4: a name with a hyphen and lower case, an eight-digit score; row 5:
  // a name changed without its check.
  auto put = [](formats::ScoreEntry& e, const std::string& name, int32_t score, uint8_t progress, int32_t check) {
    e.NameLength = uint8_t(name.size());
    std::memcpy(e.Name, name.data(), name.size());
    e.Score = score;
    e.Progress = progress;
    e.NameCheck = check;
  };
  int32_t sum = 0;
  for (unsigned char c : std::string("jo-ann")) sum += c;
  put(table.Entries[3], "jo-ann", 12345678, 0x2A, sum);
  put(table.Entries[4], "EVE\x1B", 5, 0x11, 1);
  // Row 3: a length byte past the field's 10 characters. The menu takes the
  // field's 10 and checks their sum, so the row is drawn.
  int32_t ten = 0;
  for (unsigned char c : std::string("ABCDEFGHIJ")) ten += c;
  put(table.Entries[2], "ABCDEFGHIJ", 42, 0x12, ten);
  table.Entries[2].NameLength = 12;
  dir_.Write("VORNE.TOP", test::ScoreBytes(table));
  const auto result = RunSetup(dir_.path(), {"scores"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto& minimal = test::MinimalScores().Entries[0];
  EXPECT_THAT(result.out, HasSubstr("'" + std::string(minimal.Name, minimal.NameLength) + "'"));
  EXPECT_THAT(result.out, testing::ContainsRegex("'jo-ann' +12345678  2.10  shown as 'JOANN  12345678  2.10'"));
  EXPECT_THAT(result.out, HasSubstr("'EVE\\x1B'"));
  EXPECT_THAT(result.out, HasSubstr("not shown: the check 1 is not the name's sum"));
  EXPECT_THAT(result.out, testing::ContainsRegex("'ABCDEFGHIJ' +42  1.2  shown as 'ABCDEFGHIJ  0000042  1.2' "
                                                 "\\(name length 12: the field's 10 characters\\)"));
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);

  fs::remove(dir_ / "VORNE.TOP");
  EXPECT_THAT(RunSetup(dir_.path(), {"scores"}).out, HasSubstr("shown as '  0000000  0.0'"));
}

TEST_F(SetupTool, SlotsShowWhatTheSavedGamesScreenListsAndRestores) {
  auto slot = [&](int n, const std::string& name, uint8_t major, uint8_t minor, size_t keep = 74,
                  void (*change)(formats::SettingsRecord&) = nullptr) {
    formats::SlotRecord record{};
    record.NameLength = uint8_t(name.size());
    std::memcpy(record.Name, name.data(), name.size());
    record.Settings = test::MinimalConfig();
    record.Settings.ProgressMajor = major;
    record.Settings.ProgressMinor = minor;
    if (change) change(record.Settings);
    std::vector<uint8_t> bytes(74);
    std::memcpy(bytes.data(), &record, 74);
    formats::ScrambleSlot(bytes);
    bytes.resize(keep);
    dir_.Write("slot." + std::to_string(n), bytes);
  };
  slot(2, "Castle gate", 3, 12);
  slot(3, "<blank>", 1, 1);
  slot(4, "", 7, 0, 74, [](formats::SettingsRecord& r) { r.KeyCodeFire2 = 0; });
  fs::rename(dir_ / "slot.4", dir_ / "SLOT.4");
  // Cut short: the screen lists it as empty, and it cannot be chosen.
  slot(5, "Cut short", 2, 2, 40);
  const auto result = RunSetup(dir_.path(), {"slots"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("  1  <blank>\n"));
  EXPECT_THAT(result.out, HasSubstr("  2  'Castle gate'  3.12\n     restores: sound=sb16, grey-scale=no"));
  EXPECT_THAT(result.out, HasSubstr("sb-port=220, sb-irq=7"));
  EXPECT_THAT(result.out, HasSubstr("keys.left=left, keys.right=right, keys.up=up, keys.down=down, keys.fire1=lctrl, "
                                    "keys.fire2=lalt"));
  EXPECT_THAT(result.out, HasSubstr("  3  <blank> (its name is \"<blank>\": it cannot be chosen)"));
  EXPECT_THAT(result.out, HasSubstr("  4  ''  7.0"));
  EXPECT_THAT(result.out, HasSubstr("keys.fire1=lctrl, keys.fire2=none, slow-palette=no"));
  EXPECT_THAT(result.out, HasSubstr("  5  <blank> (holds 40 of its 74 bytes: the screen lists it as empty)\n"));
  EXPECT_THAT(result.out, testing::Not(HasSubstr("Cut short")));

  // A slot file that is there but cannot be read is listed as the screen
  // lists it, and the run says it failed, as show and scores do.
  fs::create_directory(dir_ / "slot.1");
  const auto unreadable = RunSetup(dir_.path(), {"slots"});
  EXPECT_EQ(unreadable.exit_code, 1);
  EXPECT_THAT(unreadable.out, HasSubstr("  1  <blank> (is a directory)\n"));
  EXPECT_THAT(unreadable.out, HasSubstr("  2  'Castle gate'  3.12\n"));
}

TEST_F(SetupTool, UsageAndHelp) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"show", "--yaml"}, {"scores", "x"}, {"--dir"}, {"--dir", "/no/such/dir", "show"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const auto result = test::RunExecutable(VORNE_SETUP_PATH, args, 60);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.err, HasSubstr("usage: vorne-setup"));
  }
  // A mistyped command is answered with the commands, not the whole usage.
  const auto mistyped = test::RunExecutable(VORNE_SETUP_PATH, {"frobnicate"}, 60);
  EXPECT_EQ(mistyped.exit_code, 2);
  EXPECT_THAT(mistyped.err, HasSubstr("unknown command 'frobnicate'; the commands are show, set, keys, scores, slots, "
                                      "reset, delete-slot, clear-scores"));
  EXPECT_THAT(mistyped.err, testing::Not(HasSubstr("usage:")));
  const auto help = test::RunExecutable(VORNE_SETUP_PATH, {"--help"}, 60);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.out, testing::StartsWith("usage: vorne-setup"));
  // keys without a terminal says what to use instead.
  const auto keys = RunSetup(dir_.path(), {"keys"});
  EXPECT_EQ(keys.exit_code, 2);
  EXPECT_THAT(keys.err, HasSubstr("needs a terminal"));
  EXPECT_FALSE(dir_.Exists("VORNE.CFG"));

  // --dir after the command, as players type it, is the same --dir.
  const auto after = test::RunExecutable(VORNE_SETUP_PATH, {"set", "sound=sb8", "--dir", dir_.path().string()}, 60);
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(dir_.Read("VORNE.CFG")[0], 3);
  const auto shown = test::RunExecutable(VORNE_SETUP_PATH, {"show", "--dir", dir_.path().string(), "--json"}, 60);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr((dir_ / "VORNE.CFG").string()));
  const auto twice = RunSetup(dir_.path(), {"show", "--dir", dir_.path().string()});
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_THAT(twice.err, HasSubstr("--dir is given twice"));
}

// vorne-setup keys on a pseudo-terminal: each key is typed once its prompt
// is there; returns the exit code and what the terminal showed.
std::pair<int, std::string> TypeKeys(const fs::path& dir, const std::vector<std::string>& keys) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {-1, "no pseudo-terminal"};
  const std::string slave_name = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(master);
    const std::string d = dir.string();
    ::execl(VORNE_SETUP_PATH, VORNE_SETUP_PATH, "--dir", d.c_str(), "keys", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown;
  size_t typed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto prompts = [&] {
    size_t n = 0;
    // A prompt, or the request for another key after one that cannot be read.
    for (const char* marker : {"(now ", "another)"})
      for (size_t at = shown.find(marker); at != std::string::npos; at = shown.find(marker, at + 1)) ++n;
    return n;
  };
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buffer[1024];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the child closed the terminal
      shown.append(buffer, size_t(n));
    }
    if (typed < keys.size() && prompts() > typed) {
      ::write(master, keys[typed].data(), keys[typed].size());
      ++typed;
    }
  }
  ::close(master);
  // The terminal closes a little before the process has ended.
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    ::usleep(10000);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return {-1, shown + "\n(killed)"};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown};
}

TEST_F(SetupTool, KeysArePressedInATerminalAndEscCancels) {
  const std::vector<uint8_t> before = Pattern(53, 11);
  dir_.Write("VORNE.CFG", before);
  auto [code, shown] = TypeKeys(dir_.path(), {"a", "d", "\x1B[A", "s", " ", "\x01"});
  EXPECT_EQ(code, 0) << shown;
  std::vector<uint8_t> expected = before;
  expected[42] = 30;
  expected[43] = 32;
  expected[44] = 72;
  expected[45] = 31;
  expected[46] = 57;
  expected[47] = 29;
  EXPECT_EQ(dir_.Read("VORNE.CFG"), expected);
  EXPECT_THAT(shown, HasSubstr("up (now "));
  EXPECT_THAT(shown, HasSubstr("written"));

  // An unreadable sequence asks again; Esc on its own cancels and writes nothing.
  auto [cancelled, cancel_shown] = TypeKeys(dir_.path(), {"q", "\x1B[99~", "\x1B"});
  EXPECT_EQ(cancelled, 1) << cancel_shown;
  EXPECT_THAT(cancel_shown, HasSubstr("cannot be read here"));
  EXPECT_THAT(cancel_shown, HasSubstr("cancelled; nothing written"));
  EXPECT_EQ(dir_.Read("VORNE.CFG"), expected);

  // A VORNE.CFG the write would refuse is refused before the first key.
  fs::permissions(dir_ / "VORNE.CFG", fs::perms::owner_read);
  auto [refused, refused_shown] = TypeKeys(dir_.path(), {});
  fs::permissions(dir_ / "VORNE.CFG", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(refused, 1) << refused_shown;
  EXPECT_THAT(refused_shown, HasSubstr("read-only: change the file's permissions"));
  EXPECT_THAT(refused_shown, Not(HasSubstr("left (now ")));
  EXPECT_EQ(dir_.Read("VORNE.CFG"), expected);
}

// vorne-setup ARGS on a pseudo-terminal, answering `answer` once the
// question's "[y/N]" is shown; the exit code and what the terminal showed.
std::pair<int, std::string> Answer(const std::vector<std::string>& args, const std::string& answer) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {-1, "no pseudo-terminal"};
  const std::string slave_name = ::ptsname(master);
  std::vector<std::string> argv = {VORNE_SETUP_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(126);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(master);
    ::execv(VORNE_SETUP_PATH, pointers.data());
    ::_exit(127);
  }
  std::string shown;
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buffer[1024];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, size_t(n));
    }
    if (!answered && shown.find("[y/N]") != std::string::npos) {
      ::write(master, answer.data(), answer.size());
      answered = true;
    }
  }
  ::close(master);
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    ::usleep(10000);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return {-1, shown + "\n(killed)"};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown};
}

TEST_F(SetupTool, ClearScoresAndDeleteSlotAskFirstAndSayWhatTheyDid) {
  dir_.Write("VORNE.TOP", test::ScoreBytes(test::MinimalScores()));
  dir_.Write("slot.2", Pattern(74, 4));
  const auto scores = dir_.Read("VORNE.TOP");
  // Without a terminal to ask in, only --yes runs them; nothing changes.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"clear-scores"}, {"delete-slot", "2"}, {"reset"}}) {
    SCOPED_TRACE(args[0]);
    const auto refused = RunSetup(dir_.path(), args);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_THAT(refused.err, HasSubstr(args[0] + " asks first, and needs a terminal for that; give --yes"));
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"delete-slot"}, {"delete-slot", "6"}, {"delete-slot", "1", "2"}, {"clear-scores", "now"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(RunSetup(dir_.path(), args).exit_code, 2);
  }
  EXPECT_EQ(dir_.Read("VORNE.TOP"), scores);
  EXPECT_TRUE(dir_.Exists("slot.2"));

  // In a terminal: any answer but y or yes does nothing.
  auto [kept, kept_shown] = Answer({"--dir", dir_.path().string(), "clear-scores"}, "n\r");
  EXPECT_EQ(kept, 1) << kept_shown;
  EXPECT_THAT(kept_shown, HasSubstr("Clear the five scores (" + (dir_ / "VORNE.TOP").string() + ")? [y/N]"));
  EXPECT_THAT(kept_shown, HasSubstr("nothing done"));
  EXPECT_EQ(dir_.Read("VORNE.TOP"), scores);
  auto [cleared, cleared_shown] = Answer({"--dir", dir_.path().string(), "clear-scores"}, "yes\r");
  EXPECT_EQ(cleared, 0) << cleared_shown;
  EXPECT_THAT(cleared_shown, HasSubstr("the five scores are cleared"));
  EXPECT_EQ(dir_.Read("VORNE.TOP"), std::vector<uint8_t>(100, 0));
  EXPECT_THAT(RunSetup(dir_.path(), {"scores"}).out, HasSubstr("shown as '  0000000  0.0'"));

  const auto deleted = RunSetup(dir_.path(), {"delete-slot", "2", "--yes"});
  EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
  EXPECT_THAT(deleted.out, HasSubstr("saved game 2 deleted (" + (dir_ / "slot.2").string() + ")"));
  EXPECT_FALSE(dir_.Exists("slot.2"));
  const auto again = RunSetup(dir_.path(), {"delete-slot", "2", "--yes"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_THAT(again.out, HasSubstr("saved game 2 is empty already"));

  // The program's write rules: a read-only score file is refused, in the
  // player's words; a slot that is a link loses the link, not its target.
  dir_.Write("VORNE.TOP", scores);
  fs::permissions(dir_ / "VORNE.TOP", fs::perms::owner_read);
  const auto read_only = RunSetup(dir_.path(), {"clear-scores", "--yes"});
  fs::permissions(dir_ / "VORNE.TOP", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_only.exit_code, 1);
  EXPECT_THAT(read_only.err, HasSubstr("read-only: change the file's permissions"));
  EXPECT_EQ(dir_.Read("VORNE.TOP"), scores);
  dir_.Write("elsewhere", Pattern(74, 1));
  fs::create_symlink("elsewhere", dir_ / "SLOT.5");
  EXPECT_EQ(RunSetup(dir_.path(), {"delete-slot", "5", "-y"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "SLOT.5")));
  EXPECT_EQ(dir_.Read("elsewhere"), Pattern(74, 1));
}

// Over an install's data, reset puts the installed settings back, and a
// deleted installed slot stays deleted: an empty file of its name hides it
// (the next start would copy it back), and the screen lists it as empty.
TEST_F(SetupTool, ResetAndDeleteOverAnInstall) {
  fs::create_directory(dir_ / "data");
  fs::create_directory(dir_ / "user");
  dir_.Write("data/VORNE.CFG", Pattern(53, 1));
  dir_.Write("data/slot.3", Pattern(74, 2));
  dir_.Write("user/vorne.cfg", Pattern(53, 7));
  const setup::Place place{dir_ / "user", dir_ / "data"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup::RunAction(place, "reset", {}, true), 0);
  EXPECT_EQ(setup::RunAction(place, "delete-slot", {"3"}, true), 0);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dir_.Read("user/vorne.cfg"), Pattern(53, 1));
  EXPECT_EQ(dir_.Read("user/slot.3"), std::vector<uint8_t>());
  EXPECT_EQ(dir_.Read("data/slot.3"), Pattern(74, 2));
  EXPECT_THAT(said, HasSubstr("the installed settings are back in"));
  EXPECT_THAT(said, HasSubstr("is empty, hiding the installed one"));
  bool unreadable = false;
  EXPECT_THAT(setup::SlotsText(place, unreadable), HasSubstr("  3  <blank> (holds 0 of its 74 bytes"));

  // One directory has no installed settings to go back to.
  const auto alone = RunSetup(dir_ / "user", {"reset", "--yes"});
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_THAT(alone.err, HasSubstr("no installed settings to go back to"));
}

// F11 and F12 never reach the program in the window, and two actions on
// one key both happen: warnings, and the keys are written as asked.
TEST_F(SetupTool, KeysTheWindowKeepsOrTwoActionsShareAreWarnedOf) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{"set", "keys.fire1=f12"}, {"warning: keys.fire1=f12: the window keeps f12 (screenshot) for itself"}},
      {{"set", "keys.left=f11"}, {"warning: keys.left=f11: the window keeps f11 (full screen)"}},
      {{"set", "keys.up=a", "keys.fire2=a"}, {"warning: keys.up and keys.fire2 are both a"}},
      {{"set", "keys.up=none", "keys.down=none"}, {}},  // no key is no clash
      {{"set", "keys.up=w"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    dir_.Write("VORNE.CFG", BytesOf(test::MinimalConfig()));
    const auto result = RunSetup(dir_.path(), c.args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const std::string& w : c.warnings) EXPECT_THAT(result.err, HasSubstr(w));
    if (c.warnings.empty()) {
      EXPECT_EQ(result.err, "");
    }
    EXPECT_NE(dir_.Read("VORNE.CFG"), BytesOf(test::MinimalConfig())) << "written all the same";
  }
  // A set that leaves the keys alone says nothing of a clash already there.
  formats::SettingsRecord shared = test::MinimalConfig();
  shared.KeyCodeFire2 = shared.KeyCodeFire1;
  dir_.Write("VORNE.CFG", BytesOf(shared));
  EXPECT_EQ(RunSetup(dir_.path(), {"set", "sound=sb8"}).err, "");
}

}  // namespace
