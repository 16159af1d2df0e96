/*
 * Turns a chain of scripted keys, waits and shots into one headless run of the menu program and
 * reads the results back from files. The script methods only append text to script_; nothing
 * happens until Run writes that text to input.txt and starts the program on dir_. The shots, sound
 * and trace that tests read back go to output_, and the ScenarioRun that Run returns holds their
 * paths and loads them when asked. Screen checks compare a loaded Shot with fixed pixel positions
 * or with pictures and glyphs unpacked from the shared data set.
 */
#include "e2e/scenario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "formats/bank.h"
#include "dcl/explode.h"
#include "formats/pcx.h"
#include "formats/sprite.h"
#include "support/dataset.h"
#include "support/demo_data.h"

namespace test {

namespace {

// A file that cannot be opened reads as empty, so callers detect it by size.
std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The time is a whole number, a point and three digits: "12.345 key a" gives 12 * 1000 + 345 =
// 12345 ns, kind "key" and fields "a". The digits after the point are added as they stand, so
// their number must be three. A line without a point before its first space gives a default
// TraceLine.
TraceLine ParseLine(const std::string& line) {
  TraceLine t;
  size_t dot = line.find('.');
  size_t space = line.find(' ');
  if (dot == std::string::npos || space == std::string::npos || dot > space) return t;
  t.ns = std::stoull(line.substr(0, dot)) * 1000 + std::stoull(line.substr(dot + 1, space - dot - 1));
  size_t space2 = line.find(' ', space + 1);
  // Without a second space the count is huge and substr stops at the end of the line, so the kind
  // is all that is left.
  t.kind = line.substr(space + 1, space2 - space - 1);
  t.fields = space2 == std::string::npos ? "" : line.substr(space2 + 1);
  return t;
}

bool InBarColours(uint8_t p) { return p >= 96 && p <= 111; }

struct Pixel {
  int x, y;
};

// Whether the outline of the box from (left, top) to (right, bottom) is all
// `colour`: its top and bottom rows at every `step`-th column from the left,
// its two sides at every row.
bool OutlineIs(const Shot& shot, int left, int top, int right, int bottom, uint8_t colour, int step = 1) {
  for (int x = left; x <= right; x += step)
    if (shot.At(x, top) != colour || shot.At(x, bottom) != colour) return false;
  for (int y = top; y <= bottom; ++y)
    if (shot.At(left, y) != colour || shot.At(right, y) != colour) return false;
  return true;
}

bool All255(const Shot& shot, std::initializer_list<Pixel> pixels) {
  for (auto p : pixels)
    if (shot.At(p.x, p.y) != 255) return false;
  return true;
}

}  // namespace

// Built on the first call and then shared by every scenario in the process, so a change to it
// would reach later tests.
const std::filesystem::path& ScenarioDataSet() {
  static const std::filesystem::path dir = DemoDataSet();
  return dir;
}

// Tests only the arrow's own pixels; what surrounds them does not matter.
bool LeftArrowShown(const Shot& shot) {
  return All255(shot, {{302, 190}, {301, 191}, {302, 191}, {300, 192}, {301, 192}, {302, 192}, {303, 192},
                       {304, 192}, {301, 193}, {302, 193}, {302, 194}});
}

bool RightArrowShown(const Shot& shot) {
  return All255(shot, {{312, 190}, {312, 191}, {313, 191}, {310, 192}, {311, 192}, {312, 192}, {313, 192},
                       {314, 192}, {312, 193}, {313, 193}, {312, 194}});
}

bool BarShown(const Shot& shot, int item) {
  // Item 0 spans rows 41 to 54 and item 1 rows 56 to 69, so neighbouring bars share no row.
  int top = 15 * item + 41, bottom = 15 * item + 54;
  uint8_t c = shot.At(115, top);
  if (!InBarColours(c)) return false;
  // One colour for the whole outline: the bar is drawn in one step.
  return OutlineIs(shot, 115, top, 235, bottom, c, 8);
}

// Checks every outline pixel, where BarShown samples every eighth column of the top and bottom. A
// half-drawn bar is neither shown nor erased, so the two are not opposites.
bool BarErased(const Shot& shot, int item) {
  return OutlineIs(shot, 115, 15 * item + 41, 235, 15 * item + 54, 0);
}

int HighlightedItem(const Shot& shot) {
  int found = -1;
  for (int item = 0; item < 7; ++item) {
    if (!BarShown(shot, item)) continue;
    if (found >= 0) return -1;
    found = item;
  }
  return found;
}

// Neighbouring boxes share a row: slot 1 has rows 63 to 73, slot 2 rows 73 to 83. The sides and
// the other edge tell them apart.
bool CursorOn(const Shot& shot, int slot) {
  return OutlineIs(shot, 47, 10 * slot + 53, 275, 10 * slot + 63, 255);
}

std::vector<Sprite> ParseSprites(const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeader = formats::kSpriteHeaderBytes;
  std::vector<Sprite> sprites;
  size_t at = 0;
  // at never passes the end, because the body checks the pixel area before moving on; otherwise
  // this unsigned subtraction would wrap.
  while (bytes.size() - at >= kHeader) {
    const formats::SpriteSize size = formats::DecodeSpriteSize(std::span(bytes).subspan(at).first<kHeader>());
    if (bytes.size() - at - kHeader < size.Area()) break;
    Sprite sprite{size.width, size.height, {}};
    sprite.pixels.assign(bytes.begin() + long(at + kHeader), bytes.begin() + long(at + kHeader + size.Area()));
    sprites.push_back(std::move(sprite));
    at += kHeader + size.Area();
  }
  return sprites;
}

bool SpriteDrawn(const Shot& shot, const Sprite& sprite, int x, int y, int offset) {
  bool any = false;
  for (int r = 0; r < sprite.height; ++r)
    for (int c = 0; c < sprite.width; ++c) {
      uint8_t p = sprite.pixels[size_t(r) * size_t(sprite.width) + size_t(c)];
      // Transparent pixels and those off the screen prove nothing and are skipped; the bounds test
      // must come before At, which does not check its index.
      if (p == 0 || x + c < 0 || x + c >= 320 || y + r < 0 || y + r >= 200) continue;
      // The sum wraps as a byte: pixel 250 with offset 10 must show as 4.
      if (shot.At(x + c, y + r) != uint8_t(p + offset)) return false;
      any = true;
    }
  return any;
}

Wav ScenarioRun::Sound() const {
  Wav w = ReadWav(output / "run.wav");
  if (w.rate_hz == 0) ADD_FAILURE() << "no WAV file";
  return w;
}

Shot ScenarioRun::ShotNamed(const std::string& name) const {
  auto bytes = ReadWhole(output / (name + ".raw"));
  Shot shot;
  // 64000 pixels and 768 DAC values, 64768 bytes in all. Any other size, a missing file included,
  // fails the test and returns an empty Shot, on which At must not be called.
  if (bytes.size() != 64000 + 768) {
    ADD_FAILURE() << "no screenshot " << name;
    return shot;
  }
  shot.pixels.assign(bytes.begin(), bytes.begin() + 64000);
  shot.dac.assign(bytes.begin() + 64000, bytes.end());
  return shot;
}

// Reads run.trace on the first call and keeps it in trace_, so later calls return the same lines.
// A run without a trace gives an empty list, not a failure. The reference is valid as long as this
// ScenarioRun.
const std::vector<TraceLine>& ScenarioRun::Trace() const {
  if (!trace_) {
    trace_.emplace();
    std::ifstream in(output / "run.trace");
    for (std::string line; std::getline(in, line);) trace_->push_back(ParseLine(line));
  }
  return *trace_;
}

std::vector<uint64_t> ScenarioRun::Times(std::string_view kind, std::string_view fields) const {
  std::vector<uint64_t> times;
  for (const auto& t : Trace())
    if (t.kind == kind && t.fields == fields) times.push_back(t.ns);
  return times;
}

uint64_t ScenarioRun::EndNs() const { return Trace().empty() ? 0 : Trace().back().ns; }

Scenario::Scenario(std::string_view variant) { InstallDemoDataSet(dir_.path(), variant); }

Scenario::Scenario(const DataSet& data) { data.Install(dir_.path()); }

void Scenario::RemoveFile(const std::string& name) const { std::filesystem::remove(dir_ / name); }

void Scenario::WriteSlot(int n, const formats::SlotRecord& record) const {
  WriteFile("slot." + std::to_string(n), SlotBytes(record));
}

// Reads the shared data set, not dir_, so a scenario that removes or changes its own files still
// has the original pictures and font to compare with.
std::vector<uint8_t> Scenario::Entry(const std::string& bank, const std::string& name) const {
  auto bytes = ReadWhole(ScenarioDataSet() / bank);
  auto entry = formats::FindEntry(bytes, name);
  if (!entry) {
    ADD_FAILURE() << "the data set has no " << name << " in " << bank;
    return {};
  }
  std::vector<uint8_t> out;
  if (dcl::Explode(entry->packed, out) != dcl::ExplodeResult::Ok) ADD_FAILURE() << name << " does not unpack";
  return out;
}

std::vector<uint8_t> Scenario::Picture(const std::string& name) const {
  std::vector<uint8_t> screen(64000, 0);
  auto entry = Entry("VORNE.-0", name);
  formats::pcx::DecodePicture(entry, std::span<uint8_t, 64000>(screen.data(), 64000));
  return screen;
}

// x and y must not be negative: they are cast to uint16_t and index the screen directly. Parts
// past column 319 or row 199 are not compared.
bool Scenario::PictureShownAt(const test::Shot& shot, const std::string& bank, const std::string& name, int x,
                              int y) const {
  auto entry = Entry(bank, name);
  // A PCX header is 128 bytes, so this also guards the size fields below and covers the empty
  // result of a missing entry.
  if (entry.size() < 128) return false;
  // The placed picture's size: Xmax + 1 columns, Ymax + 1 rows.
  int width = (entry[8] | entry[9] << 8) + 1, height = (entry[10] | entry[11] << 8) + 1;
  std::vector<uint8_t> screen(64000, 0);
  formats::pcx::DecodePictureAt(entry, std::span<uint8_t, 64000>(screen.data(), 64000), uint16_t(x), uint16_t(y));
  for (int r = y; r < std::min(y + height, 200); ++r)
    for (int c = x; c < std::min(x + width, 320); ++c)
      if (shot.At(c, r) != screen[size_t(r) * 320 + size_t(c)]) return false;
  return true;
}

std::string Scenario::ReadText(const test::Shot& shot, int x, int y, int count) const {
  // Loaded once for all scenarios, which works because Entry does not depend on the scenario's own
  // directory.
  static std::vector<uint8_t> font = Entry("VORNE.-0", "FONT-D.FNT");
  std::string text;
  for (int i = 0; i < count; ++i) {
    char found = '?';
    // Each glyph is 64 bytes, one per pixel, and glyph g stands for character 32 + g: a cell equal
    // to bytes 2112 to 2175 is glyph 33, read as 'A'. The first match wins, and a short font file
    // ends the search early.
    for (int g = 0; g < 256 && size_t(g + 1) * 64 <= font.size(); ++g) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r)
        for (int c = 0; c < 8 && same; ++c) same = shot.At(x + 8 * i + c, y + r) == font[size_t(g) * 64 + 8 * r + c];
      if (same) {
        found = char(32 + g);
        break;
      }
    }
    text.push_back(found);
  }
  return text;
}

Scenario& Scenario::Wait(double seconds) {
  std::ostringstream line;
  line << "wait " << seconds;
  return Line(line.str());
}

// The added wait keeps successive taps apart.
Scenario& Scenario::Tap(std::string_view key) {
  Line("tap " + std::string(key));
  return Wait(0.25);
}

// No wait is added, so Press("Down").Press("Enter") puts both keys down with no scripted time
// between them.
Scenario& Scenario::Press(std::string_view key) { return Line("press " + std::string(key)); }
Scenario& Scenario::Release(std::string_view key) { return Line("release " + std::string(key)); }

Scenario& Scenario::Line(std::string_view line) {
  script_ += line;
  script_ += '\n';
  return *this;
}

// The name becomes the file name in output_, so two shots of one name share a path. An empty
// VORNE_SCREENS_DIR counts as unset.
Scenario& Scenario::Shot(const std::string& name, const std::string& picture) {
  Line("shot " + (output_ / (name + ".raw")).string());
  if (const char* screens = std::getenv("VORNE_SCREENS_DIR"); screens && *screens && !picture.empty())
    Line("shot " + (std::filesystem::path(screens) / (picture + ".png")).string());
  return *this;
}

// May be called again, but dir_ is not refreshed: the next run starts from the files the last one
// left, and writes its output under the same names.
ScenarioRun Scenario::Run(const RunOptions& options) const {
  auto script = output_ / "input.txt";
  {
    // The inner block closes the stream, so the script is fully on disk before the program starts.
    std::ofstream out(script);
    out << script_;
  }
  std::ostringstream max_seconds;
  // Fixed to the nanosecond, so that a bound below a microsecond is not
  // written in exponent form, which the host refuses.
  max_seconds << std::fixed << std::setprecision(9) << options.max_seconds;
  std::vector<std::string> args = {"--headless", "--dir", dir_.path().string(), "--input",
                                   options.input.empty() ? script.string() : options.input, "--max-seconds",
                                   max_seconds.str()};
  if (options.wav) {
    args.push_back("--wav");
    args.push_back((output_ / "run.wav").string());
  }
  if (options.trace) {
    args.push_back("--trace");
    args.push_back((output_ / "run.trace").string());
  }
  const char* screens = std::getenv("VORNE_SCREENS_DIR");
  // end_shot takes precedence: with it set, end_picture is ignored.
  if (options.end_shot) {
    args.push_back("--screenshot");
    args.push_back((output_ / "end.raw").string());
  } else if (screens && *screens && !options.end_picture.empty()) {
    args.push_back("--screenshot");
    args.push_back((std::filesystem::path(screens) / (options.end_picture + ".png")).string());
  }
  args.insert(args.end(), options.host.begin(), options.host.end());
  // Separates the host's options from the program's own command line.
  args.push_back("--");
  args.insert(args.end(), options.program.begin(), options.program.end());
  RunResult r;
  // This branch always runs in dir_, so working_dir has no effect here.
  if (options.unprivileged && ::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    for (const auto& name : options.unprivileged_files)
      if (::chown((dir_ / name).c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "cannot give " << name << " away";
    // The user must reach the script and write the output; it runs in the
    // directory, and every path is given from there, so the checkout's own
    // directories above need not be open to it.
    ::chmod(output_.path().c_str(), 0777);
    ::chmod(script.c_str(), 0644);
    // With dir_ at /tmp/a, /tmp/b/run.wav becomes ../b/run.wav and dir_ itself becomes ".". The
    // slash ending the prefix keeps /tmp2 from matching /tmp; options and relative names pass
    // unchanged.
    for (auto& arg : args) {
      const std::filesystem::path path(arg);
      if (path.is_absolute() && path.string().rfind(dir_.path().parent_path().string() + "/", 0) == 0)
        arg = path.lexically_relative(dir_.path()).string();
    }
    r = RunExecutableAs(kNobody, VORNE_MENU_PATH, args, options.timeout_s, dir_.path());
    if (r.exit_code == 125) ADD_FAILURE() << "cannot run as another user here";
    if (r.timed_out) ADD_FAILURE() << "vorne-menu did not end within " << options.timeout_s << " s of wall-clock time";
    for (const auto& line : EndCheckLines(r.err)) ADD_FAILURE() << line;
  } else if (!options.working_dir.empty()) {
    r = RunExecutable(VORNE_MENU_PATH, args, options.timeout_s, options.working_dir);
    if (r.timed_out) ADD_FAILURE() << "vorne-menu did not end within " << options.timeout_s << " s of wall-clock time";
    for (const auto& line : EndCheckLines(r.err)) ADD_FAILURE() << line;
  } else {
    r = RunMenu(args, options.timeout_s);
  }
  ScenarioRun run;
  run.timed_out = r.timed_out;
  run.exit_code = r.exit_code;
  run.out = r.out;
  run.err = r.err;
  run.dir = dir_.path();
  run.output = output_.path();
  return run;
}

}  // namespace test
