// The PC key table every host and tool derives its key names from: one row
// a key, no make code or name twice in a column (two rows of one name would
// leave one key unreachable, two of one code would send one key for
// another), the grey keys behind E0h, and vorne-setup showing one name for
// each code it reads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "hardware/pc_keys.h"

namespace {

TEST(PcKeys, NoCodeOrNameTwiceInAColumn) {
  std::set<std::pair<uint8_t, bool>> codes;
  std::set<int> sdl;
  std::map<std::string, std::set<std::string_view>> names;
  for (const hw::PcKey& key : hw::kPcKeys) {
    EXPECT_GE(key.make, 0x01);
    EXPECT_LE(key.make, 0x7F);
    EXPECT_TRUE(codes.insert({key.make, key.extended}).second) << key.dom_code;
    EXPECT_TRUE(sdl.insert(key.sdl_scancode).second) << key.dom_code;
    EXPECT_GT(key.sdl_scancode, 0) << key.dom_code;
    EXPECT_FALSE(key.dom_code.empty());
    for (auto [column, name] : {std::pair{"script", key.script}, {"dom", key.dom_code}, {"setup", key.setup}}) {
      if (!name.empty()) {
        EXPECT_TRUE(names[column].insert(name).second) << column << " " << name;
      }
    }
  }
}

TEST(PcKeys, TheNamesReachTheirKeys) {
  const struct {
    std::string_view hw::PcKey::*column;
    const char* name;
    hw::KeyMake code;
  } cases[] = {
      {&hw::PcKey::script, "ESC", {0x01, false}},     {&hw::PcKey::script, "Q", {0x10, false}},
      {&hw::PcKey::script, "0", {0x0B, false}},       {&hw::PcKey::script, "UP", {0x48, true}},
      {&hw::PcKey::script, "KP8", {0x48, false}},     {&hw::PcKey::script, "KPENTER", {0x1C, true}},
      {&hw::PcKey::script, "RALT", {0x38, true}},     {&hw::PcKey::script, "F11", {0x57, false}},
      {&hw::PcKey::dom_code, "KeyA", {0x1E, false}},  {&hw::PcKey::dom_code, "ArrowLeft", {0x4B, true}},
      {&hw::PcKey::dom_code, "NumpadDivide", {0x35, true}}, {&hw::PcKey::dom_code, "IntlBackslash", {0x56, false}},
      {&hw::PcKey::dom_code, "MetaLeft", {0x5B, true}}, {&hw::PcKey::setup, "lctrl", {0x1D, false}},
      {&hw::PcKey::setup, "pgdn", {0x51, true}},      {&hw::PcKey::setup, "kp-period", {0x53, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(hw::PcKeyByName(c.column, c.name), c.code) << c.name;
  // Names are exact: no case folding, no empty name, no key the table lacks.
  for (const char* name : {"", "esc", "Pause", "PrintScreen", "arrowup"})
    EXPECT_FALSE(hw::PcKeyByName(&hw::PcKey::dom_code, name)) << '"' << name << '"';
  EXPECT_FALSE(hw::PcKeyByName(&hw::PcKey::script, ""));
}

TEST(PcKeys, EachCodeVorneSetupReadsShowsOneName) {
  // vorne-setup reads codes without the E0h prefix: a grey key and its
  // keypad twin are one code there, and one of their names is the one shown.
  std::map<uint8_t, int> shown;
  std::set<uint8_t> named;
  for (const hw::PcKey& key : hw::kPcKeys) {
    if (key.setup.empty()) continue;
    named.insert(key.make);
    if (key.setup_shown) ++shown[key.make];
  }
  for (uint8_t code : named) EXPECT_EQ(shown[code], 1) << int(code);
}

}  // namespace
