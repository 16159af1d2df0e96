// The module converter: a standard four-channel module with 8-bit samples
// (31 instruments with "M.K.", "M!K!", "FLT4" or "4CHN", or an old one with
// 15) into the ".4md" entry form the menu's loader reads: samples at four
// bits, two to a byte; only the patterns the song plays up to the highest
// one; periods from the loader's table; only the effects its sequencer acts
// on. Everything the conversion had to drop or change is counted in the
// report, and so is what plays differently from a tracker and cannot be
// changed. What it writes is checked with the menu's own module decoder: a
// module the menu would refuse is never written.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace mod2bank {

struct Report {
  int instrument_records = 0;
  int patterns_in = 0;   // stored in the input
  int patterns_out = 0;  // written: up to the highest one the song plays
  std::map<int, int> dropped_effects;  // effect number -> cells
  int dropped_break_parameters = 0;    // Dxx: the row is not kept
  int dropped_tempo_changes = 0;       // F20..FFh set the tempo, not the speed
  int dropped_arpeggios = 0;           // 0xy with xy not 0
  int snapped_periods = 0;             // not in the table: the nearest one
  int dropped_finetunes = 0;           // instruments with finetune not 0
  int clamped_volumes = 0;             // above 64
  int shortened_samples = 0;           // longer than one block holds
  int padded_samples = 0;              // the file ended inside them
  int dropped_loops = 0;               // under 10 words: the loader plays them once
  int clamped_loops = 0;               // past the sample's end
  int rounded_samples = 0;             // sample bytes whose low four bits were not 0
  int clamped_volume_effects = 0;      // Cxx above 40h: the menu does not limit it
  int dropped_speed_zero = 0;          // F00: the menu would make every later row 256 ticks
  // Kept as they are, but played differently from a tracker.
  int notes_without_instrument = 0;    // the pitch changes, the sample is not restarted
  int instruments_without_note = 0;    // the sample restarts at the channel's pitch
  int portamento_strikes = 0;          // 5xy with a note, 3xx with a note and an instrument
  int portamento_after_slides = 0;     // 300 or 5xy on a channel that also slides with 1xx or 2xx

  std::vector<std::string> Lines() const;
};

// Converts `mod`; on failure returns false with a message in `error`.
bool Convert(std::span<const uint8_t> mod, std::vector<uint8_t>& entry, Report& report, std::string& error);

}  // namespace mod2bank
