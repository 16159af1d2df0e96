// implode: the encoder of implode streams (see format.h for the format).
//
// Contract.
//
//   std::vector<uint8_t> Implode(in, mode, dictionary_size)
//     Packs `in` into one complete stream: the header for `mode` and
//     `dictionary_size` (1024, 2048 or 4096 bytes), the tokens, the end code
//     and zero bits to the byte boundary, nothing after. Any decoder of the
//     format unpacks it to exactly `in`. An empty input gives the 4-byte
//     stream of a lone end code. A dictionary size other than the three, a
//     mode other than the two, or an input of 4 GiB or more throws
//     std::invalid_argument.
//
//   The output is at most the size of an all-literal stream: 2 + (9n + 16)/8
//   bytes in binary mode, 2 + (14n + 16)/8 in ASCII mode, rounded up. It
//   depends only on the input and the parameters.
//
// Method. The parse is a shortest path by exact bit cost through blocks of
// 16 KiB: each position offers a literal and the matches the finder sees
// there (lengths 2..518, distance 1 up to the dictionary size, at most 256
// for 2-byte matches), each length at the nearest distance that reaches
// it; the longest match there offers only its own length and the last
// length of each cost below it. The finder keeps the latest position of
// each byte pair and 3-byte value, and a binary tree per 4-byte value
// ordered by what follows each position, so long matches far back are
// found in a few steps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dcl/format.h"

namespace dcl {

std::vector<uint8_t> Implode(std::span<const uint8_t> in, LiteralMode mode, unsigned dictionary_size);

}  // namespace dcl
