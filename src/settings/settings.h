// VORNE.CFG and VORNE.TOP: the settings record and the score table, each
// stored byte for byte as the whole of its file (little-endian, no header).
#pragma once
#include <cstdint>

#include "formats/records.h"

namespace settings {

// The records are stored formats; their layouts live with the others.
using formats::ScoreEntry;
using formats::ScoreRecord;
using formats::SettingsRecord;

extern SettingsRecord ConfigRecord;
extern ScoreRecord ScoreTable;

// Reads both files at start-up. A missing or short file is no error: the
// bytes it does not hold stay as they were (zero at start-up).
void ReadSettingsFiles();
// Writes both records back, each file whole or not at all; failures are not
// reported.
void WriteSettingsFiles();

void ResetState();

}  // namespace settings
