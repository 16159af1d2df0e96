/*
 * Rewrites a tracker module held in memory as the menu's smaller entry and counts what it changes.
 * Convert first settles the layout from the signature and the order list, then copies the header,
 * rewrites the cells pattern by pattern and last appends the samples at four bits. Reading and
 * writing keep separate positions, because patterns left out still take up room before the input's
 * samples. MenuLoaderTakes has the last word, and Lines later turns the counts into text.
 */
#include "convert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>

#include "formats/module.h"
#include "menu_check.h"

namespace mod2bank {

namespace {

// The loader's period table, note 23 down to note -12.
constexpr const auto& kPeriods = formats::PeriodTable;

// A sample and its loop must fit one block: the longest the loader takes.
constexpr uint32_t kMaxSampleBytes = formats::kMaxStoredSampleLength;
constexpr int kMaxPatterns = formats::kMaxPatterns;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void PutWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

uint16_t NearestPeriod(uint16_t period) {
  uint16_t best = kPeriods[0];
  for (uint16_t p : kPeriods)
    if (std::abs(int(p) - int(period)) < std::abs(int(best) - int(period))) best = p;
  return best;
}

// Names the effects that Convert drops by number. Its switch and this one have to list the same
// numbers, or a dropped effect is reported under the plain default name.
const char* EffectName(int effect) {
  switch (effect) {
    case 0x4: return "vibrato";
    case 0x6: return "vibrato with volume slide";
    case 0x7: return "tremolo";
    case 0x8: return "panning";
    case 0x9: return "sample offset";
    case 0xE: return "extended effects";
    default: return "effect";
  }
}

}  // namespace

std::vector<std::string> Report::Lines() const {
  std::vector<std::string> lines;
  auto add = [&](int count, const std::string& what) {
    if (count) lines.push_back(std::to_string(count) + " " + what);
  };
  lines.push_back(std::to_string(instrument_records) + " instrument records, " + std::to_string(patterns_out) +
                  " of " + std::to_string(patterns_in) + " stored patterns kept");
  for (const auto& [effect, count] : dropped_effects) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%X", effect);
    add(count, std::string("cells: effect ") + hex + " (" + EffectName(effect) + ") dropped");
  }
  add(dropped_arpeggios, "cells: arpeggio dropped");
  add(dropped_tempo_changes, "cells: tempo change (F20h and above) dropped");
  add(dropped_break_parameters, "cells: pattern break row dropped (play resumes at row 0)");
  add(snapped_periods, "notes: period not in the table, moved to the nearest");
  add(dropped_finetunes, "instruments: finetune dropped");
  add(clamped_volumes, "instruments: volume above 64 set to 64");
  add(shortened_samples, "instruments: sample cut to " + std::to_string(kMaxSampleBytes) + " bytes");
  add(padded_samples, "instruments: sample cut short by the file's end, padded with silence");
  add(dropped_loops, "instruments: loop under 10 words dropped");
  add(clamped_loops, "instruments: loop past the sample's end cut back");
  add(rounded_samples, "sample bytes rounded to four bits");
  add(clamped_volume_effects, "cells: volume (Cxx) above 40h set to 40h");
  add(dropped_speed_zero, "cells: speed 0 (F00) dropped, as a tracker ignores it");
  add(notes_without_instrument,
      "cells: note without an instrument; plays as a new pitch of the sounding sample, not restarted (kept)");
  add(instruments_without_note,
      "cells: instrument without a note; restarts its sample at the channel's pitch (kept)");
  add(portamento_strikes,
      "cells: 5xy with a note, or 3xx with a note and an instrument; strikes the note or restarts the "
      "sample instead of sliding to it (kept)");
  add(portamento_after_slides,
      "cells: 300 or 5xy on a channel with 1xx or 2xx; the portamento reuses the last slide amount, "
      "which a 1xx or 2xx may have set (kept)");
  return lines;
}

// The entry is cleared first and again on the later failures, so a false return leaves it empty;
// the report may then hold the counts up to the failure.
bool Convert(std::span<const uint8_t> mod, std::vector<uint8_t>& entry, Report& report, std::string& error) {
  report = Report{};
  entry.clear();
  // 600 bytes is the header with 15 instruments: 20 for the title, 15 times 30 for the records, 2
  // for length and restart, and 128 orders.
  if (mod.size() < 600) {
    error = "too short for a module";
    return false;
  }
  // Without a known signature at offset 1080 the module is taken for the old form, which has none.
  // The 16 further records add 480 bytes and the signature 4, hence 1084.
  int n = 15;
  if (mod.size() >= 1084) {
    const char* sig = reinterpret_cast<const char*>(mod.data() + 1080);
    for (const char* four : {"M.K.", "M!K!", "FLT4", "4CHN"})
      if (std::memcmp(sig, four, 4) == 0) n = 31;
    for (const char* other : {"FLT8", "8CHN", "6CHN", "2CHN", "OCTA", "CD81", "TDZ"})
      if (std::memcmp(sig, other, std::strlen(other)) == 0) {
        error = "not a four-channel module (" + std::string(sig, 4) + ")";
        return false;
      }
  }
  report.instrument_records = n;
  const size_t header = n == 31 ? 1084 : 600;
  const size_t song = size_t(20 + 30 * n);
  uint8_t song_length = mod[song];
  if (song_length == 0) {
    error = "the song is empty";
    return false;
  }
  if (song_length > 128) song_length = 128;
  int highest_stored = 0, highest_played = 0;
  // The highest pattern stored comes from all 128 orders, since one past the song's end can still
  // name a pattern that takes room in the file. With 5 the highest played and 7 the highest
  // stored, 6 patterns are written but the samples start after 8.
  for (int i = 0; i < 128; ++i) {
    highest_stored = std::max<int>(highest_stored, mod[song + 2 + size_t(i)]);
    if (i < song_length) highest_played = std::max<int>(highest_played, mod[song + 2 + size_t(i)]);
  }
  report.patterns_in = highest_stored + 1;
  report.patterns_out = highest_played + 1;
  if (highest_played >= kMaxPatterns) {
    error = "the song plays pattern " + std::to_string(highest_played) + "; at most 63 patterns fit";
    return false;
  }
  if (mod.size() < header + size_t(report.patterns_in) * 1024) {
    error = "the file ends inside its patterns";
    return false;
  }

  // The header: title, instrument records, song length, restart, orders,
  // and "M.K." for every 31-instrument module (the loader knows no "M!K!").
  entry.assign(mod.begin(), mod.begin() + long(header));
  if (n == 31) std::memcpy(entry.data() + 1080, "M.K.", 4);
  entry[song] = song_length;
  // Orders past the end may name patterns that are not written, so none is left pointing at one.
  for (int i = song_length; i < 128; ++i) entry[song + 2 + size_t(i)] = 0;

  // Patterns, up to the highest one played.
  std::array<bool, 4> slides{};
  // Counted per channel and judged only after the last pattern, because a slide may come in a
  // later cell than the portamento.
  std::array<int, 4> continued_portamentos{};
  for (int p = 0; p < report.patterns_out; ++p) {
    for (int c = 0; c < 256; ++c) {
      uint8_t cell[4];
      std::memcpy(cell, mod.data() + header + size_t(p) * 1024 + size_t(c) * 4, 4);
      // Byte 0 holds the instrument's high nibble and the period's top four bits: 10h D6h 2Ch 08h
      // is period 214, instrument 18, effect C, parameter 8.
      uint16_t period = uint16_t((cell[0] & 0x0F) << 8 | cell[1]);
      const int instrument = (cell[0] & 0xF0) | cell[2] >> 4;
      uint8_t effect = cell[2] & 0x0F;
      uint8_t parameter = cell[3];
      if (instrument > 31) {
        error = "pattern " + std::to_string(p) + ", row " + std::to_string(c / 4) + ", channel " +
                std::to_string(c % 4) + " names instrument " + std::to_string(instrument) +
                "; a module has instruments 1 to 31";
        entry.clear();
        return false;
      }
      if (period != 0 && std::find(kPeriods.begin(), kPeriods.end(), period) == kPeriods.end()) {
        period = NearestPeriod(period);
        ++report.snapped_periods;
      }
      bool drop = false;
      switch (effect) {
        case 0x0:
          if (parameter != 0) {
            ++report.dropped_arpeggios;
            drop = true;
          }
          break;
        case 0x4: case 0x6: case 0x7: case 0x8: case 0x9: case 0xE:
          ++report.dropped_effects[effect];
          drop = true;
          break;
        case 0xD:
          if (parameter != 0) {
            ++report.dropped_break_parameters;
            parameter = 0;
          }
          break;
        case 0xC:
          if (parameter > 0x40) {
            ++report.clamped_volume_effects;
            parameter = 0x40;
          }
          break;
        case 0xF:
          if (parameter >= 32) {
            ++report.dropped_tempo_changes;
            drop = true;
          } else if (parameter == 0) {
            ++report.dropped_speed_zero;
            drop = true;
          }
          break;
        default:
          break;
      }
      // Only the effect goes; the cell's note and instrument stay.
      if (drop) effect = parameter = 0;
      // What the menu's sequencer plays its own way.
      const bool note = period != 0;
      // The counts below look at the effect as written, after any drop. A note without an
      // instrument is left out for 3xx, where it is the slide's target, and for 5xy, which is
      // counted as a strike.
      if (note && instrument == 0 && effect != 0x3 && effect != 0x5) ++report.notes_without_instrument;
      if (!note && instrument != 0) ++report.instruments_without_note;
      if (note && (effect == 0x5 || (effect == 0x3 && instrument != 0))) ++report.portamento_strikes;
      if (effect == 0x1 || effect == 0x2) slides[size_t(c % 4)] = true;
      if ((effect == 0x3 && parameter == 0) || effect == 0x5) ++continued_portamentos[size_t(c % 4)];
      cell[0] = uint8_t((cell[0] & 0xF0) | period >> 8);
      cell[1] = uint8_t(period);
      cell[2] = uint8_t((cell[2] & 0xF0) | effect);
      cell[3] = parameter;
      entry.insert(entry.end(), cell, cell + 4);
    }
  }

  for (size_t c = 0; c < 4; ++c)
    if (slides[c]) report.portamento_after_slides += continued_portamentos[c];

  // Instruments and their samples.
  size_t at = header + size_t(report.patterns_in) * 1024;
  for (int i = 0; i < n; ++i) {
    // The 22 bytes skipped are the name; then come length, finetune, volume, loop start and loop
    // length, with lengths and start in words. The pointer goes into entry, so it must not be used
    // after the push_backs below, which may move the buffer.
    uint8_t* rec = entry.data() + 20 + 30 * i + 22;
    uint32_t length = 2u * Word(rec);
    uint32_t repeat_start = 2u * Word(rec + 4);
    uint32_t repeat_length = 2u * Word(rec + 6);
    if (rec[2] & 0x0F) ++report.dropped_finetunes;
    rec[2] = 0;
    if (rec[3] > 64) {
      rec[3] = 64;
      ++report.clamped_volumes;
    }
    std::vector<int8_t> sample(length);
    size_t available = at < mod.size() ? std::min<size_t>(length, mod.size() - at) : 0;
    if (available > 0) std::memcpy(sample.data(), mod.data() + at, available);
    if (available < length) ++report.padded_samples;
    // Steps by the length the record gave, before any cut, so the next sample is read from its own
    // start.
    at += length;
    if (length > kMaxSampleBytes) {
      sample.resize(kMaxSampleBytes);
      length = kMaxSampleBytes;
      ++report.shortened_samples;
    }
    if (repeat_length > 2) {
      // With 1000 bytes, a loop from 900 for 200 becomes 900 for 100. A start past the end leaves
      // a length of 0, which the next test turns into no loop.
      if (repeat_start + repeat_length > length) {
        repeat_start = std::min(repeat_start, length);
        repeat_length = length - repeat_start;
        ++report.clamped_loops;
      }
      if (repeat_length < 20) {
        // A loop of 0 or 2 bytes here was already counted as clamped.
        if (repeat_length > 2) ++report.dropped_loops;
        repeat_start = 0;
        repeat_length = 2;
      }
    } else {
      repeat_start = 0;
      repeat_length = 2;
    }
    PutWord(rec, length / 2);
    PutWord(rec + 4, repeat_start / 2);
    PutWord(rec + 6, repeat_length / 2);
    // Four bits a sample, rounded to the nearest step of 16.
    for (size_t k = 0; k + 1 < sample.size(); k += 2) {
      uint8_t nibbles[2];
      for (int h = 0; h < 2; ++h) {
        int s = sample[k + size_t(h)];
        if (s & 0x0F) ++report.rounded_samples;
        // Adding 8 before the shift rounds to the nearest step: 100 gives 6, and -9 gives -1,
        // stored as Fh. The clamp matters from 120 up, where the shift gives 8.
        int q = std::clamp((s + 8) >> 4, -8, 7);
        nibbles[h] = uint8_t(q & 0x0F);
      }
      entry.push_back(uint8_t(nibbles[0] << 4 | nibbles[1]));
    }
  }

  // Whatever the steps above missed, the menu's loader is the judge.
  std::string why;
  if (!MenuLoaderTakes(entry, why)) {
    error = "the menu would refuse the converted module: " + why;
    entry.clear();
    return false;
  }
  return true;
}

}  // namespace mod2bank
