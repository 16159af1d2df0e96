// The module converter: a standard four-channel module with 8-bit samples
// (31 instruments with "M.K.", "M!K!", "FLT4" or "4CHN", or an old one with
// 15) into the ".4md" entry form the menu's loader reads: samples at four
// bits, two to a byte; only the patterns the song plays up to the highest
// one; periods from the loader's table; only the effects its sequencer acts
// on. Everything the conversion had to drop or change is counted in the
// report.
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

  std::vector<std::string> Lines() const;
};

// Converts `mod`; on failure returns false with a message in `error`.
bool Convert(std::span<const uint8_t> mod, std::vector<uint8_t>& entry, Report& report, std::string& error);

}  // namespace mod2bank
