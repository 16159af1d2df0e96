#include "formats/records.h"

namespace formats {

void ScrambleSlot(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& b : bytes) b ^= key;
}

}  // namespace formats
