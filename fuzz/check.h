// The check of the targets that test a rule over arbitrary bytes: a broken
// rule ends the run with a crash report for the input that broke it.
#pragma once
#include <cstdlib>

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace fuzz
