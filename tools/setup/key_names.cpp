#include "key_names.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace setup {

namespace {

struct Name {
  uint8_t code;
  const char* name;
};

// The first name of a code is the one shown.
constexpr Name kNames[] = {
    {1, "esc"},         {2, "1"},           {3, "2"},          {4, "3"},           {5, "4"},
    {6, "5"},           {7, "6"},           {8, "7"},          {9, "8"},           {10, "9"},
    {11, "0"},          {12, "minus"},      {13, "equals"},    {14, "backspace"},  {15, "tab"},
    {16, "q"},          {17, "w"},          {18, "e"},         {19, "r"},          {20, "t"},
    {21, "y"},          {22, "u"},          {23, "i"},         {24, "o"},          {25, "p"},
    {26, "lbracket"},   {27, "rbracket"},   {28, "enter"},     {29, "lctrl"},      {30, "a"},
    {31, "s"},          {32, "d"},          {33, "f"},         {34, "g"},          {35, "h"},
    {36, "j"},          {37, "k"},          {38, "l"},         {39, "semicolon"},  {40, "quote"},
    {41, "backquote"},  {42, "lshift"},     {43, "backslash"}, {44, "z"},          {45, "x"},
    {46, "c"},          {47, "v"},          {48, "b"},         {49, "n"},          {50, "m"},
    {51, "comma"},      {52, "period"},     {53, "slash"},     {54, "rshift"},     {55, "kp-multiply"},
    {56, "lalt"},       {57, "space"},      {58, "capslock"},  {59, "f1"},         {60, "f2"},
    {61, "f3"},         {62, "f4"},         {63, "f5"},        {64, "f6"},         {65, "f7"},
    {66, "f8"},         {67, "f9"},         {68, "f10"},       {69, "numlock"},    {70, "scrolllock"},
    {71, "home"},       {72, "up"},         {73, "pgup"},      {74, "kp-minus"},   {75, "left"},
    {76, "kp5"},        {77, "right"},      {78, "kp-plus"},   {79, "end"},        {80, "down"},
    {81, "pgdn"},       {82, "insert"},     {83, "delete"},    {87, "f11"},        {88, "f12"},
    // Aliases.
    {29, "ctrl"},       {29, "rctrl"},      {56, "alt"},       {56, "ralt"},       {42, "shift"},
    {28, "return"},     {1, "escape"},      {71, "kp7"},       {72, "kp8"},        {73, "kp9"},
    {75, "kp4"},        {77, "kp6"},        {79, "kp1"},       {80, "kp2"},        {81, "kp3"},
    {82, "kp0"},        {83, "kp-period"},  {28, "kp-enter"},  {53, "kp-slash"},   {73, "pageup"},
    {81, "pagedown"},   {83, "del"},        {82, "ins"},
};

}  // namespace

std::string KeyName(uint8_t code) {
  if (code == 0) return "none";
  for (const Name& n : kNames)
    if (n.code == code) return n.name;
  return "code " + std::to_string(code);
}

std::optional<uint8_t> KeyCode(std::string_view name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "none") return uint8_t(0);
  for (const Name& n : kNames)
    if (lower == n.name) return n.code;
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
