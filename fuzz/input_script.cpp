// The input script parser over arbitrary text: it must never crash, and what
// it accepts must be well formed (events in time order within the script's
// bound, keys that are make codes, positions in range); what it refuses must
// name a line of the text, in a message of printable ASCII.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::ParsedScript parsed = host::ParseInputScript(text);
  if (parsed.error) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (parsed.error->line < 1 || size_t(parsed.error->line) > lines) std::abort();
    if (parsed.error->message.empty() || !parsed.events.empty()) std::abort();
    // The message goes to a terminal: no control byte of the script in it.
    for (char c : parsed.error->message)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
    return 0;
  }
  uint64_t previous = 0;
  for (const auto& e : parsed.events) {
    if (e.at_ns < previous || e.at_ns > host::kMaxScriptNs) std::abort();
    previous = e.at_ns;
    switch (e.kind) {
      case host::ScriptEvent::Kind::Press:
      case host::ScriptEvent::Kind::Release:
        if (e.key.make == 0 || e.key.make > 0x7F) std::abort();
        break;
      case host::ScriptEvent::Kind::Joy:
        if (e.x < -1000 || e.x > 1000 || e.y < -1000 || e.y > 1000) std::abort();
        break;
      case host::ScriptEvent::Kind::Mouse:
        if (e.x < 0 || e.x > 319 || e.y < 0 || e.y > 199) std::abort();
        break;
      case host::ScriptEvent::Kind::Button:
      case host::ScriptEvent::Kind::MouseButton:
        if (e.button != 1 && e.button != 2) std::abort();
        break;
      case host::ScriptEvent::Kind::KeyBytes:
        if (e.bytes.empty() || e.bytes.size() > 8) std::abort();
        break;
      case host::ScriptEvent::Kind::JoyPlug:
      case host::ScriptEvent::Kind::KeyRepeat:
      case host::ScriptEvent::Kind::Close:
        break;
      case host::ScriptEvent::Kind::Shot:
        if (e.file.empty()) std::abort();
        break;
    }
  }
  return 0;
}
