/*
 * Builds the demo data set in memory, as a map from file name to bytes. BuildDataSet reads the
 * fonts first, since drawn pictures, score glyphs and help frames depend on them, then turns its
 * sources into entries and packs these into the two banks. Help pages are compiled against the
 * same frames and pictures that go into their bank. The variant's changes come last, on the
 * finished files, and a fault on the way throws, so the caller gets the whole map or none.
 */
#include "data_set.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/bank.h"
#include "convert.h"
#include "dcl/implode.h"
#include "formats/frames_encode.h"
#include "formats/pcx_encode.h"
#include "formats/scores_encode.h"
#include "help_pages.h"
#include "png_file.h"
#include "pictures.h"
#include "sprites.h"

namespace demo {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The buffer starts at the encoder's upper bound and is then cut to the length EncodePcx returns.
// A return of 0 leaves it empty, which is taken as the failure sign.
std::vector<uint8_t> Pcx(const Canvas& canvas) {
  const auto width = uint16_t(canvas.width()), height = uint16_t(canvas.height());
  std::vector<uint8_t> bytes(formats::PcxSizeBound(width, height));
  bytes.resize(formats::EncodePcx({width, height, canvas.pixels(), canvas.palette()}, bytes));
  if (bytes.empty()) throw std::runtime_error("a picture could not be encoded");
  return bytes;
}

std::vector<uint8_t> SlotFile(const formats::SlotRecord& record) {
  const auto bytes = formats::SlotFileBytes(record);
  return {bytes.begin(), bytes.end()};
}

struct Entry {
  std::string name;  // stored upper-cased
  std::vector<uint8_t> data;
  dcl::LiteralMode mode = dcl::LiteralMode::Binary;
};

// Each entry is written as its header with the packed bytes right behind it, in vector order, with
// no count or directory in front. Packing comes first because the header takes the packed size as
// well as the original one.
std::vector<uint8_t> Bank(const std::vector<Entry>& entries) {
  std::vector<uint8_t> bank;
  for (const Entry& e : entries) {
    const auto packed = dcl::Implode(e.data, e.mode, 4096);
    const auto header = formats::MakeEntryHeader(formats::UpperCaseName(e.name), packed.size(), int64_t(e.data.size()));
    if (!header) throw std::runtime_error("entry " + e.name + " does not fit a bank entry header");
    const auto head = formats::EncodeEntryHeader(*header);
    bank.insert(bank.end(), head.begin(), head.end());
    bank.insert(bank.end(), packed.begin(), packed.end());
  }
  return bank;
}

// The menu tune: a module in demo/tune/, converted by the module converter.
// Anything the converter had to drop or change stops the build, so what
// the source says is what plays.
std::vector<uint8_t> Tune(const std::filesystem::path& path) {
  const auto mod = ReadFile(path);
  std::vector<uint8_t> entry;
  mod2bank::Report report;
  std::string error;
  if (!mod2bank::Convert(mod, entry, report, error)) throw std::runtime_error(path.string() + ": " + error);
  const auto lines = report.Lines();
  if (lines.size() > 1 || report.patterns_out != report.patterns_in) {
    std::string all;
    for (const auto& line : lines) all += "\n  " + line;
    throw std::runtime_error(path.string() + ": the conversion is not exact:" + all);
  }
  return entry;
}

// A slot holds a full settings record, so saved games start from the same keys and sound as
// VORNE.CFG and differ in progress alone.
formats::SettingsRecord WithProgress(uint8_t major, uint8_t minor) {
  formats::SettingsRecord record = DemoSettings();
  record.ProgressMajor = major;
  record.ProgressMinor = minor;
  return record;
}

// Copies the object's memory as it lies, so field order, padding and the machine's byte order
// become the file's layout. Pass only plain records without pointers.
std::vector<uint8_t> Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  return {p, p + size};
}

}  // namespace

Variant NamedVariant(const std::string& name) {
  Variant v;
  if (name == "standard") return v;
  if (name == "wrong-namecheck") {
    v.wrong_name_check = 2;
  } else if (name == "no-order") {
    v.without = {"order.-0"};
  } else if (name == "no-slots") {
    v.without = {"slot.1", "slot.2", "slot.3", "slot.4", "slot.5"};
  } else if (name == "short-slot") {
    v.short_files["slot.1"] = 40;
  } else {
    throw std::invalid_argument("unknown variant " + name);
  }
  return v;
}

// Holds slot.2 and slot.5 too, though BuildDataSet makes neither: main removes from the output
// folder each listed name that has no data. A file added to BuildDataSet but not here would not be
// written.
const std::vector<std::string>& DataSetFileNames() {
  static const std::vector<std::string> names = {"VORNE.-0", "order.-0", "VORNE.CFG", "VORNE.TOP", "slot.1",
                                                 "slot.2",   "slot.3",   "slot.4",    "slot.5"};
  return names;
}

formats::SettingsRecord DemoSettings() {
  formats::SettingsRecord record;
  // Clears padding and the fields not set below as well. Bytes copies the raw record, so anything
  // left unset would end up in VORNE.CFG and could differ from run to run.
  std::memset(&record, 0, sizeof record);
  record.SoundDevice = 2;
  record.SbPort = 0x220;
  record.SbIrq = 7;
  record.VideoCard = 2;
  record.KeyCodeLeft = 0x4B;
  record.KeyCodeRight = 0x4D;
  record.KeyCodeUp = 0x48;
  record.KeyCodeDown = 0x50;
  record.KeyCodeFire1 = 0x1D;  // Ctrl
  record.KeyCodeFire2 = 0x38;  // Alt
  return record;
}

// The picture export in main walks this list, while BuildDataSet names its pictures itself, so a
// new picture has to be entered in both places and be known to SourcePicture.
const std::vector<PictureName>& PictureNames() {
  static const std::vector<PictureName> names = {
      {"VORNE.-0", "lumatix.pcx"}, {"VORNE.-0", "gover.pcx"},    {"VORNE.-0", "terminal.pcx"},
      {"VORNE.-0", "resume1.pcx"}, {"VORNE.-0", "advert.1"},     {"VORNE.-0", "advert.2"},
      {"VORNE.-0", "advert.3"},    {"VORNE.-0", "advert.4"},     {"VORNE.-0", "advert.5"},
      {"order.-0", "help.pcx"},    {"order.-0", "keys.pcx"},     {"order.-0", "pad.pcx"},
  };
  return names;
}

Canvas SourcePicture(const std::filesystem::path& sources, const Fonts& fonts, const std::string& name) {
  // These two sit on a help page and may have any size here; CompileHelpPage checks that they fit
  // where a page puts them.
  const bool placed = name == "keys.pcx" || name == "pad.pcx";
  const std::filesystem::path png = sources / "pictures" / (name + ".png");
  // The PNG is looked for before the name is checked, so an unknown name is refused only when it
  // has no PNG.
  if (std::filesystem::exists(png)) {
    Canvas canvas = ReadPng(png);
    if (!placed && (canvas.width() != 320 || canvas.height() != 200)) {
      throw std::runtime_error(png.string() + ": a full-screen picture is 320 x 200");
    }
    return canvas;
  }
  if (name == "lumatix.pcx") return MenuPicture(fonts);
  if (name == "gover.pcx") return GameOverPicture(fonts);
  if (name == "terminal.pcx") return HighScorePicture(fonts);
  if (name == "resume1.pcx") return SavedGamesPicture(fonts);
  if (name == "help.pcx") return HelpPicture(fonts);
  if (name == "keys.pcx") return KeysPicture(fonts);
  if (name == "pad.pcx") return GamepadPicture(fonts);
  // The length test comes first so that name[7] exists. "advert.3" gives 3, while "advert.6" and
  // "advert.10" fall through to the throw; AdvertPicture would wrap 6 round to the first poster.
  if (name.size() == 8 && name.rfind("advert.", 0) == 0 && name[7] >= '1' && name[7] <= '5') {
    return AdvertPicture(fonts, name[7] - '0');
  }
  throw std::invalid_argument("no picture " + name);
}

Fonts ReadFonts(const std::filesystem::path& sources) {
  Fonts fonts{ReadTextFont(sources / "fonts" / "vga8.txt"), ReadTextFont(sources / "fonts" / "vga16.txt"),
              ReadTextFont(sources / "fonts" / "fixed13.txt")};
  if (fonts.vga8.height != 8) throw std::runtime_error("demo/fonts/vga8.txt is not 8 rows high");
  if (fonts.vga16.height != 16) throw std::runtime_error("demo/fonts/vga16.txt is not 16 rows high");
  if (fonts.fixed13.height != 13) throw std::runtime_error("demo/fonts/fixed13.txt is not 13 rows high");
  return fonts;
}

std::map<std::string, std::vector<uint8_t>> BuildDataSet(const std::filesystem::path& sources,
                                                         const Variant& variant) {
  const Fonts fonts = ReadFonts(sources);

  std::map<std::string, std::vector<uint8_t>> files;

  // Bank VORNE.-0: the menu and the screens it opens.
  auto picture = [&](const std::string& name) { return Entry{name, Pcx(SourcePicture(sources, fonts, name))}; };
  std::vector<Entry> vorne = {
      picture("lumatix.pcx"),
      {"font-d.fnt", FontFile(Font8x8(fonts.vga8))},
      {"top5.bbk", SpriteFile(ScoreGlyphs(fonts.vga16))},
      picture("gover.pcx"),
      picture("terminal.pcx"),
      picture("resume1.pcx"),
  };
  for (int n = 1; n <= 5; ++n) vorne.push_back(picture("advert." + std::to_string(n)));
  vorne.push_back({"ins.4md", Tune(sources / "tune" / "menu.mod")});
  files["VORNE.-0"] = Bank(vorne);

  // Bank order.-0: the help screen and everything its pages name.
  const std::map<std::string, std::vector<Sprite>> frames = {
      {"char12.jft", FramesFont(fonts.fixed13, 1, 12, 4)},
      {"char16.jft", FramesFont(fonts.vga16, 2, 12, 5, true)},
  };
  // Kept as canvases so that the size CompileHelpPage checks and the picture stored below come
  // from one reading.
  const std::map<std::string, Canvas> placed = {
      {"keys.pcx", SourcePicture(sources, fonts, "keys.pcx")},
      {"pad.pcx", SourcePicture(sources, fonts, "pad.pcx")},
  };
  HelpBank help_bank;
  // Both lookups hold references to the local maps, so help_bank must not outlive this function. A
  // nullopt makes CompileHelpPage reject the page that used the name.
  help_bank.frames = [&](const std::string& name) -> std::optional<std::vector<Sprite>> {
    auto found = frames.find(name);
    if (found == frames.end()) return std::nullopt;
    return found->second;
  };
  help_bank.picture_size = [&](const std::string& name) -> std::optional<std::pair<int, int>> {
    auto found = placed.find(name);
    if (found == placed.end()) return std::nullopt;
    return std::pair{found->second.width(), found->second.height()};
  };
  std::vector<Entry> order = {picture("help.pcx")};
  for (const auto& [name, sprites] : frames) order.push_back({name, SpriteFile(sprites)});
  for (const auto& [name, canvas] : placed) order.push_back({name, Pcx(canvas)});
  for (int n = 1; n <= 13; ++n) {
    const std::string source_name = "help/help" + std::to_string(n) + ".txt";
    const auto bytes = ReadFile(sources / source_name);
    // The screen keeps the frames file a page switches to for the pages
    // shown after it, in either direction, and opens on char12.jft. Each
    // page ends on the bold char16.jft, in which the next page's heading is
    // drawn, so a page must fit drawn from either font.
    const std::string text(bytes.begin(), bytes.end());
    std::vector<uint8_t> page;
    for (const char* start : {"char12.jft", "char16.jft"}) {
      std::string current = start;
      page = CompileHelpPage("demo/" + source_name, text, help_bank, current);
      // CompileHelpPage leaves the last frames file it switched to in `current`. A page with no
      // '*' line would pass from char16.jft but fails in the first round, still on char12.jft.
      // Both rounds give the same bytes, so the second result is kept.
      if (current != "char16.jft") throw std::runtime_error("demo/" + source_name + ": ends without \"*char16.jft\"");
    }
    order.push_back({"help" + std::to_string(n) + ".ins", std::move(page), dcl::LiteralMode::Ascii});
  }
  files["order.-0"] = Bank(order);

  const formats::SettingsRecord settings = DemoSettings();
  files["VORNE.CFG"] = Bytes(&settings, sizeof settings);

  formats::ScoreRecord scores{};
  const struct {
    const char* name;
    int32_t score;
    uint8_t major, minor;
  } kScores[] = {{"ASTRID", 1250400, 7, 3}, {"BORIS", 986150, 6, 1}, {"CLEO", 512300, 4, 12},
                 {"DMITRI", 240075, 3, 2}, {"EVA", 98600, 1, 5}};
  for (size_t n = 0; n < 5; ++n) {
    scores.Entries[n] = formats::MakeScoreEntry(kScores[n].name, kScores[n].score, kScores[n].major, kScores[n].minor);
  }
  // Runs after the loop, which overwrites whole entries. The number counts from 1, so 2 changes
  // Entries[1], the BORIS row, and the default 0 changes nothing.
  if (variant.wrong_name_check >= 1 && variant.wrong_name_check <= 5) {
    scores.Entries[variant.wrong_name_check - 1].NameCheck += 1;
  }
  files["VORNE.TOP"] = Bytes(&scores, sizeof scores);

  // Saved games: two used, one used with an empty name, two never saved.
  files["slot.1"] = SlotFile(formats::MakeSlotRecord("ICE CAVES", WithProgress(2, 4)));
  files["slot.3"] = SlotFile(formats::MakeSlotRecord("", WithProgress(5, 1)));
  files["slot.4"] = SlotFile(formats::MakeSlotRecord("THE OBSERVATORY", WithProgress(6, 11)));

  // Leaving out comes before shortening, so a file named in both stays out. Erasing a name that is
  // not there does nothing.
  for (const auto& name : variant.without) files.erase(name);
  for (const auto& [name, size] : variant.short_files) {
    auto found = files.find(name);
    // Files are only cut: one already at or below the size keeps its bytes instead of being padded
    // with zeros.
    if (found != files.end() && found->second.size() > size) found->second.resize(size);
  }
  return files;
}

}  // namespace demo
