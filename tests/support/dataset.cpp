/*
 * Builds a set of named files in memory and writes it to a folder. A name stands either for a
 * bank, held as unpacked entries, or for plain bytes, and never for both, since setting one erases
 * the other. MinimalDataSet fills a set with generated pictures, fonts, frames, settings and
 * scores; LoadDataSet fills one from a folder by unpacking its two banks. Entries stay unpacked
 * until Install, which packs them through a cache shared by the whole process.
 */
#include "support/dataset.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "dcl/explode.h"
#include "dcl/implode.h"
#include "formats/frames_encode.h"
#include "formats/pcx_encode.h"
#include "formats/scores_encode.h"
#include "support/bank_bytes.h"
#include "support/module_fixture.h"

namespace test {
namespace {

// Packing the same placeholder for every test would dominate the run time of
// the end-to-end suites; the result depends only on the input, so keep it.
const std::vector<uint8_t>& Packed(const BankFile& file) {
  using Key = std::tuple<std::vector<uint8_t>, uint8_t, unsigned>;
  // The lock is held while packing too, so two threads that ask for the same data do the work
  // once.
  static std::mutex mutex;
  // Nothing is ever removed, and a map does not move its elements, so the returned reference stays
  // good after the lock is released and after later insertions.
  static std::map<Key, std::vector<uint8_t>> cache;
  std::lock_guard lock(mutex);
  // The key is the content, not the entry's name: equal bytes packed the same way share one
  // result, whatever they are called.
  Key key{file.data, static_cast<uint8_t>(file.mode), file.dictionary_size};
  auto found = cache.find(key);
  if (found == cache.end()) {
    found = cache.emplace(std::move(key), dcl::Implode(file.data, file.mode, file.dictionary_size)).first;
  }
  return found->second;
}

// Replaces the file if it exists. The close comes before the check because buffered bytes may not
// reach the disk until then; leaving it to the destructor would lose that error. A failed open
// ends in the same exception.
void WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The bytes of the text as they are, with no terminating zero added.
std::vector<uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

// Entries follow one another with nothing before, between or after them, so an empty list gives an
// empty bank. The unpacked size in each header comes from the data itself and cannot disagree with
// it.
std::vector<uint8_t> MakeBank(const std::vector<BankFile>& entries) {
  std::vector<uint8_t> bank;
  for (const BankFile& file : entries) {
    const auto entry = test::WriteEntry(file.name, Packed(file), static_cast<int64_t>(file.data.size()));
    bank.insert(bank.end(), entry.begin(), entry.end());
  }
  return bank;
}

// Encodes into a buffer of the largest size the picture can need, then cuts it to the size used. A
// size of 0 means that the encoder refused the picture.
std::vector<uint8_t> EncodePcx(const Picture& picture) {
  std::vector<uint8_t> out(formats::PcxSizeBound(picture.width, picture.height));
  const size_t size = formats::EncodePcx({picture.width, picture.height, picture.pixels, picture.palette}, out);
  if (size == 0) throw std::invalid_argument("EncodePcx: pixels or palette of the wrong size, or a value above 63");
  out.resize(size);
  return out;
}

Picture PlaceholderPicture(uint8_t background) {
  Picture picture;
  picture.pixels.assign(size_t{picture.width} * picture.height, background);
  // The band covers rows 192 to 199. Column x gets colour x * 256 / 320: column 0 gives 0, column
  // 5 gives 4 and column 319 gives 255. The step is under one colour per column, so no colour is
  // skipped.
  for (size_t y = picture.height - 8; y < picture.height; ++y) {
    for (size_t x = 0; x < picture.width; ++x) {
      picture.pixels[y * picture.width + x] = static_cast<uint8_t>(x * 256 / picture.width);
    }
  }
  picture.palette.resize(768);
  for (unsigned i = 0; i < 256; ++i) {
    // Each value stays in the range 0 to 63 that EncodePcx accepts: colour 200 becomes (50, 8,
    // 13). The first two values together hold all eight bits of i, so no two colours come out
    // alike.
    picture.palette[3 * i] = static_cast<uint8_t>(i / 4);
    picture.palette[3 * i + 1] = static_cast<uint8_t>(i % 64);
    picture.palette[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
  // The menu's highlight bar breathes through colours 96..111.
  for (unsigned step = 0; step < 16; ++step) {
    // Levels run 3, 7, 11 and so on up to 63, the brightest DAC value. This has to follow the loop
    // above, whose values for these 16 colours it overwrites.
    const auto level = static_cast<uint8_t>(step * 4 + 3);
    std::fill_n(picture.palette.begin() + 3 * (96 + step), 3, level);
  }
  return picture;
}

// Counting from glyph 1 leaves glyph 0 blank.
std::vector<uint8_t> PlaceholderFont() {
  std::vector<uint8_t> font(256 * 64, 0);
  for (unsigned g = 1; g < 256; ++g) {
    uint8_t* glyph = font.data() + 64 * g;
    for (unsigned r = 0; r < 8; ++r) {
      for (unsigned j = 0; j < 8; ++j) {
        if (r == 0 || r == 7 || j == 0 || j == 7) glyph[8 * r + j] = 15;
      }
    }
    // Set after the border, which would otherwise put 15 in this corner. The corner then tells
    // which glyph was drawn; for glyph 15 it looks like the rest of the border.
    glyph[0] = static_cast<uint8_t>(g);
  }
  return font;
}

std::vector<uint8_t> PlaceholderFrames(unsigned count, uint16_t width, uint16_t height) {
  std::vector<std::vector<uint8_t>> pixels(count);
  std::vector<formats::SpriteView> sprites;
  for (unsigned i = 0; i < count; ++i) {
    for (unsigned r = 0; r < height; ++r) {
      // With a width of 8, a row is seven pixels of colour i and one of 0. Frame 0 is therefore 0
      // throughout, and a count above 256 would repeat colours, as i is cut to a byte.
      for (unsigned c = 0; c < width; ++c) pixels[i].push_back(c + 1 == width ? 0 : static_cast<uint8_t>(i));
    }
    sprites.push_back({width, height, pixels[i]});
  }
  std::vector<uint8_t> frames(formats::FramesSize(sprites));
  // The size worked out beforehand and the size written must agree; anything else counts as a
  // refusal.
  if (formats::EncodeFrames(sprites, frames) != frames.size()) throw std::invalid_argument("placeholder frames");
  return frames;
}

// The values are set 1 make codes without the E0 prefix, so the arrows share theirs with 4, 6, 8
// and 2 on the keypad.
void SetControlKeys(settings::SettingsRecord& record) {
  record.KeyCodeLeft = 0x4B;
  record.KeyCodeRight = 0x4D;
  record.KeyCodeUp = 0x48;
  record.KeyCodeDown = 0x50;
  record.KeyCodeFire1 = 0x1D;  // Ctrl
  record.KeyCodeFire2 = 0x38;  // Alt
}

settings::SettingsRecord MinimalConfig() {
  settings::SettingsRecord record;
  // Comes before the assignments, so that every field not named below is 0 when ConfigBytes copies
  // the record out.
  std::memset(&record, 0, sizeof record);
  record.SoundDevice = 2;
  record.SbPort = 0x220;
  record.SbIrq = 7;
  record.VideoCard = 0;
  SetControlKeys(record);
  return record;
}

// The file is the record's memory image, sizeof record bytes long, so a change to the struct's
// layout changes the file as well.
std::vector<uint8_t> ConfigBytes(const settings::SettingsRecord& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return {bytes, bytes + sizeof record};
}

settings::ScoreRecord MinimalScores() {
  settings::ScoreRecord record;
  std::memset(&record, 0, sizeof record);
  const struct {
    const char* name;
    int32_t score;
    uint8_t progress;
  } kScores[] = {{"ALICE", 1234567, 0x35}, {"BOB", 45000, 0x21}, {"CAROL", 900, 0x10}};
  for (size_t n = 0; n < std::size(kScores); ++n) {
    settings::ScoreEntry& entry = record.Entries[n];
    // The name is stored as a length byte and its characters without a terminator: ALICE gives
    // length 5, and the rest of the field keeps the zeros from memset. A name added to the table
    // has to fit in entry.Name.
    const size_t length = std::strlen(kScores[n].name);
    entry.NameLength = static_cast<uint8_t>(length);
    std::memcpy(entry.Name, kScores[n].name, length);
    entry.Score = kScores[n].score;
    entry.Progress = kScores[n].progress;
    // Computed from the same string as the name, so a test that changes the name afterwards has to
    // renew the check too.
    entry.NameCheck = formats::NameCheckOf(kScores[n].name);
  }
  return record;
}

std::vector<uint8_t> ScoreBytes(const settings::ScoreRecord& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return {bytes, bytes + sizeof record};
}

formats::SlotRecord SavedGame(std::string_view name, uint8_t major, uint8_t minor) {
  formats::SlotRecord slot{};
  slot.NameLength = static_cast<uint8_t>(name.size());
  std::memcpy(slot.Name, name.data(), std::min(name.size(), sizeof slot.Name));
  // The whole settings record is assigned first; done after the two progress fields, it would set
  // them back to 0.
  slot.Settings = MinimalConfig();
  slot.Settings.ProgressMajor = major;
  slot.Settings.ProgressMinor = minor;
  return slot;
}

std::vector<uint8_t> SlotBytes(const formats::SlotRecord& record) {
  const auto bytes = formats::SlotFileBytes(record);
  return {bytes.begin(), bytes.end()};
}

// Mode and dictionary size are replaced along with the data. Setting HELP1.INS again without a
// mode, for example, turns it from ASCII to binary literals. A replaced entry keeps its position,
// and with it its place in the packed bank.
void DataSet::SetEntry(const std::string& bank, const std::string& name, std::vector<uint8_t> data,
                       dcl::LiteralMode mode, unsigned dictionary_size) {
  files_.erase(bank);
  auto& entries = banks_[bank];
  BankFile file{name, std::move(data), mode, dictionary_size};
  auto found = std::find_if(entries.begin(), entries.end(), [&](const BankFile& f) { return f.name == name; });
  if (found != entries.end()) {
    *found = std::move(file);
  } else {
    entries.push_back(std::move(file));
  }
}

// An unknown bank is left uncreated, and the call does nothing.
void DataSet::RemoveEntry(const std::string& bank, const std::string& name) {
  auto found = banks_.find(bank);
  if (found == banks_.end()) return;
  std::erase_if(found->second, [&](const BankFile& f) { return f.name == name; });
}

bool DataSet::HasEntry(const std::string& bank, const std::string& name) const {
  auto found = banks_.find(bank);
  return found != banks_.end() && std::any_of(found->second.begin(), found->second.end(),
                                              [&](const BankFile& f) { return f.name == name; });
}

// The reference points into the set. Adding to or removing from that bank, or replacing the entry,
// can invalidate it, so copy the bytes before changing the bank.
const std::vector<uint8_t>& DataSet::Entry(const std::string& bank, const std::string& name) const {
  auto found = banks_.find(bank);
  if (found != banks_.end()) {
    for (const BankFile& f : found->second) {
      if (f.name == name) return f.data;
    }
  }
  throw std::out_of_range("no entry " + name + " in " + bank);
}

// Names are compared exactly, so two spellings that differ in case are two files.
void DataSet::SetFile(const std::string& name, std::vector<uint8_t> bytes) {
  banks_.erase(name);
  files_[name] = std::move(bytes);
}

void DataSet::RemoveFile(const std::string& name) {
  banks_.erase(name);
  files_.erase(name);
}

bool DataSet::HasFile(const std::string& name) const { return banks_.count(name) != 0 || files_.count(name) != 0; }

// Packing happens here, and the set itself is unchanged, so it can be installed into several
// folders. When a write fails, the files written before it remain.
void DataSet::Install(const std::filesystem::path& dir) const {
  for (const auto& [name, entries] : banks_) WriteWhole(dir / name, MakeBank(entries));
  for (const auto& [name, bytes] : files_) WriteWhole(dir / name, bytes);
}

// The full-screen pictures have different backgrounds, 1 to 5 and 11 to 15 for the adverts, so a
// pixel above the bottom band tells which one is on the screen.
DataSet MinimalDataSet() {
  DataSet set;
  const std::string vorne = "VORNE.-0";
  set.SetEntry(vorne, "LUMATIX.PCX", EncodePcx(PlaceholderPicture(1)));
  set.SetEntry(vorne, "FONT-D.FNT", PlaceholderFont());
  set.SetEntry(vorne, "GOVER.PCX", EncodePcx(PlaceholderPicture(2)));
  set.SetEntry(vorne, "TERMINAL.PCX", EncodePcx(PlaceholderPicture(3)));
  set.SetEntry(vorne, "RESUME1.PCX", EncodePcx(PlaceholderPicture(4)));
  for (int page = 1; page <= 5; ++page) {
    set.SetEntry(vorne, "ADVERT." + std::to_string(page),
                 EncodePcx(PlaceholderPicture(static_cast<uint8_t>(10 + page))));
  }
  // Slots 0..25 letters, 26..35 digits, 36 and 37 fillers, 38 the dot.
  set.SetEntry(vorne, "TOP5.BBK", PlaceholderFrames(39, 8, 16));
  // The loader is asked for "ins.mod" and opens the 4-bit form "INS.4MD".
  set.SetEntry(vorne, "INS.4MD", TinyModuleEntry());

  const std::string order = "ORDER.-0";
  set.SetEntry(order, "HELP.PCX", EncodePcx(PlaceholderPicture(5)));
  set.SetEntry(order, "CHAR12.JFT", PlaceholderFrames(256, 6, 12));
  // Frames as wide as CHAR12.JFT's and in the same colours, but 8 rows high.
  set.SetEntry(order, "CHAR8.JFT", PlaceholderFrames(256, 6, 8));
  // A 24 x 10 picture in colours 200..207, none of them 0.
  Picture badge;
  // Replaces the default 320 x 200, and the loop below must then supply exactly 24 * 10 = 240
  // pixels.
  badge.width = 24;
  badge.height = 10;
  for (unsigned y = 0; y < badge.height; ++y) {
    // Gives diagonal stripes: (0, 0) is 200, (7, 0) is 207, (8, 0) is 200 again and (0, 1) is 201.
    for (unsigned x = 0; x < badge.width; ++x) badge.pixels.push_back(static_cast<uint8_t>(200 + (x + y) % 8));
  }
  // All black, but it cannot be left out: EncodePcx throws for a palette of the wrong size.
  badge.palette.assign(768, 0);
  set.SetEntry(order, "BADGE.PCX", EncodePcx(badge));
  for (int page = 1; page <= 13; ++page) {
    // Every line ends with a lone line feed: the help screen drops the last
    // character of each line as read.
    std::string text = "!placeholder page\n-PAGE " + std::to_string(page) + "\n-\n-TEXT\n";
    if (page == 2) text += "^160 080 BADGE.PCX\n";  // a placed picture
    if (page == 7) text += "*CHAR8.JFT\n";          // the pages after it in 8-row frames
    set.SetEntry(order, "HELP" + std::to_string(page) + ".INS", Text(text), dcl::LiteralMode::Ascii);
  }

  set.SetConfig(MinimalConfig());
  set.SetFile("VORNE.TOP", ScoreBytes(MinimalScores()));
  return set;
}

DataSet LoadDataSet(const std::filesystem::path& dir) {
  DataSet set;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (!file.is_regular_file()) continue;
    const std::string name = file.path().filename().string();
    std::ifstream in(file.path(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The comparison ignores case, but the set keeps the name as the folder spells it, so Install
    // writes it back under the same spelling.
    if (formats::UpperCaseName(name) != "VORNE.-0" && formats::UpperCaseName(name) != "ORDER.-0") {
      set.SetFile(name, std::move(bytes));
      continue;
    }
    const auto bank = test::ParseBank(bytes);
    if (!bank.Intact()) throw std::runtime_error("damaged bank " + file.path().string());
    // Taken in bank order, so that appending them one by one keeps that order for the next
    // Install.
    for (const auto& entry : bank.entries) {
      std::vector<uint8_t> data;
      // Data that unpacks without an error but to a length other than the header's counts as
      // damaged too.
      if (dcl::Explode(entry.packed, data, nullptr) != dcl::ExplodeResult::Ok ||
          data.size() != size_t(entry.header.unpacked_size)) {
        throw std::runtime_error("damaged entry " + entry.header.Name() + " in " + file.path().string());
      }
      set.SetEntry(name, entry.header.Name(), std::move(data));
    }
  }
  return set;
}

}  // namespace test
