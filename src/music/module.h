// Module loading: a four-channel module of the bank, in the ".4md" entry
// form (formats/module.h), brought into the paragraph blocks the sequencer
// and mixer play from: one block for the ModuleRecord, one for all
// patterns, one per sample, each filled where it was read.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/module.h"

namespace music {

using formats::kInstruments;
using formats::kNoNote;
using formats::kPatternBytes;
using formats::ModuleRecord;
using formats::ModuleStatus;
using formats::ModuleStatusText;
using formats::NotePeriod;
using formats::PeriodTable;

// Loads `name` with its extension replaced by "4md" from the current bank
// when SoundDevice selects the Sound Blaster. `module` gets the record's
// block handle, or 0 when the entry was refused (nothing is then played and
// no memory is kept).
void LoadModule(std::string_view name, uint16_t& module, bool halve);
// The same loader over an entry already in memory, for what has no bank
// (the fuzzer, the benchmarks, the tests): the module handle, or 0 when the
// entry was refused.
uint16_t LoadModuleBytes(std::span<const uint8_t> entry, bool halve);
// The record of a loaded module.
ModuleRecord& Record(uint16_t module);
// The status of the last load that looked at an entry.
extern ModuleStatus LastLoadStatus;

void ResetModuleState();

}  // namespace music
