// The settings of VORNE.CFG by name: what each value means to the menu, and
// the checked assignments `vorne-setup set` takes ("sound=sb16",
// "keys.fire1=lctrl", "video=single-page", "sb-port=220", ...).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/records.h"

namespace setup {

using formats::SettingsRecord;

// One setting as `show` gives it.
struct Setting {
  std::string record_name;  // the field's name in the record: "SoundDevice"
  std::string set_name;     // the name `set` takes: "sound"; empty when it cannot be set
  size_t offset = 0;
  uint32_t value = 0;       // the stored number
  std::string meaning;      // what the menu makes of it
  std::string choices;      // what `set` takes, for the help text
};

std::vector<Setting> Describe(const SettingsRecord& record);

// The byte ranges the menu gives no meaning to; they are kept as they are.
struct ByteRange {
  size_t offset;
  size_t length;
};
#define VORNE_UNUSED_RANGE(field) ByteRange{offsetof(SettingsRecord, field), sizeof(SettingsRecord::field)}
inline constexpr ByteRange kUnusedRanges[] = {VORNE_UNUSED_RANGE(Unused4), VORNE_UNUSED_RANGE(Unused10),
                                              VORNE_UNUSED_RANGE(Unused21), VORNE_UNUSED_RANGE(Unused48),
                                              VORNE_UNUSED_RANGE(Unused50)};
#undef VORNE_UNUSED_RANGE

// Applies one "FIELD=VALUE" (FIELD: the set name or the record name, in any
// letter case). False with a message, `record` then unchanged, when the
// field is unknown or the value is not one the menu accepts.
bool Assign(SettingsRecord& record, std::string_view assignment, std::string& error);

// The names `set` takes, with their choices: the help text's table.
std::string SetHelp();

}  // namespace setup
