#include "key_names.h"

#include <cctype>
#include <cstdlib>

#include "hardware/pc_keys.h"

namespace setup {

namespace {

// Other spellings vorne-setup takes for a key of the key table.
struct Alias {
  std::string_view alias;
  std::string_view name;
};
constexpr Alias kAliases[] = {
    {"ctrl", "lctrl"}, {"alt", "lalt"},   {"shift", "lshift"}, {"return", "enter"}, {"escape", "esc"},
    {"pageup", "pgup"}, {"pagedown", "pgdn"}, {"del", "delete"}, {"ins", "insert"},
};

}  // namespace

std::string KeyName(uint8_t code) {
  if (code == 0) return "none";
  for (const hw::PcKey& key : hw::kPcKeys)
    if (key.make == code && key.setup_shown && !key.setup.empty()) return std::string(key.setup);
  return "code " + std::to_string(code);
}

std::optional<uint8_t> KeyCode(std::string_view name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "none") return uint8_t(0);
  std::string_view spelled = lower;
  for (const Alias& a : kAliases)
    if (spelled == a.alias) spelled = a.name;
  if (auto key = hw::PcKeyByName(&hw::PcKey::setup, spelled)) return key->make;
  // A scan code: two or more decimal digits, or 0x and hexadecimal digits
  // (a digit alone is the key of that digit, above).
  int base = 10;
  std::string digits = lower;
  if (lower.rfind("0x", 0) == 0) {
    base = 16;
    digits = lower.substr(2);
  } else if (lower.size() < 2) {
    return std::nullopt;
  }
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || (base == 10 && !std::isdigit(static_cast<unsigned char>(c))))
      return std::nullopt;
  const long value = std::strtol(digits.c_str(), nullptr, base);
  if (value > 127) return std::nullopt;
  return uint8_t(value);
}

}  // namespace setup
