// The fatal stops, and the paragraph blocks that large data lives in.
#pragma once
#include <cstdint>
#include <string_view>

namespace bank {

// Text mode, "Aborted: (" code ") " message in bright white from row 2,
// column 2, the cursor on row 5, and the program ends with `code`.
[[noreturn]] void Abort(uint8_t code, std::string_view message);
// Text mode, "Fatal Error : " message at the top left, exit code 255.
[[noreturn]] void FatalError(std::string_view message);

// A block whose data starts on a 16-byte boundary, named by its paragraph
// number (the handle); the 16 bytes below the data hold, at 10..13, the heap
// allocation's address (offset word, then segment word) and at 14..15 its
// size in bytes, header included.
//
// (n + 1) x 16 bytes from the heap. A size that does not fit in 16 bits ends
// the program with the out-of-memory stop, as a failed request does.
uint16_t AllocParagraphs(uint16_t paragraphs);
// size + 16 bytes from the heap, if size is within the total free memory;
// false (handle untouched) otherwise. A request the heap then cannot meet
// (free memory split into smaller areas) ends with the out-of-memory stop.
bool AllocBlock(uint16_t& handle, uint16_t size);
// Gives a block back to the heap (a refused module's blocks).
void FreeBlock(uint16_t handle);
// The allocation size stored in a block's header.
uint16_t BlockAllocationSize(uint16_t handle);

}  // namespace bank
