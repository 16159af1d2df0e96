// The benchmark corpus: data shaped like what goes into banks, generated
// from fixed seeds so every run measures the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Sample {
  std::string name;
  std::vector<uint8_t> data;
};

// Text, executable-like binary, raw and run-length-packed pictures, music
// module-like data and random bytes; a little over 1 MB in all.
const std::vector<Sample>& Corpus();

}  // namespace bench
