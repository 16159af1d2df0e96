// Bank files and the entry reader.
#pragma once
#include <string>

namespace bank {

// The bank file entries are read from, a plain name in the current
// directory matched without regard to case.
extern std::string CurrentBank;

void ResetState();

}  // namespace bank
