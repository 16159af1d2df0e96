// implode: the encoder of implode streams (see format.h for the format).
//
// Contract.
//
//   std::vector<uint8_t> Implode(in, mode, dictionary_size)
//     Packs `in` into one complete stream: the header for `mode` and
//     `dictionary_size` (1024, 2048 or 4096 bytes), the tokens, the end code
//     and zero bits to the byte boundary, nothing after. Any decoder of the
//     format unpacks it to exactly `in`. An empty input gives the 4-byte
//     stream of a lone end code. A dictionary size other than the three, or
//     a mode other than the two, throws std::invalid_argument.
//
//   The output is at most the size of an all-literal stream: 2 + (9n + 16)/8
//   bytes in binary mode, 2 + (14n + 16)/8 in ASCII mode, rounded up.
//
// The parse is chosen by exact bit cost over every match the finder offers
// at each position (lengths 2..518, distance 1 up to the dictionary size,
// 256 for 2-byte matches), so the output depends only on the input and
// the parameters.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dcl/format.h"

namespace dcl {

std::vector<uint8_t> Implode(std::span<const uint8_t> in, LiteralMode mode, unsigned dictionary_size);

}  // namespace dcl
