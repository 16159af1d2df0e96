// The targets that drive the program run every input on one machine, reset
// before each (machine/reset.h), instead of building a virtual PC per input.
// The replay the tests run takes each input a second time on a new machine
// and checks that both runs leave the same state (see replay_main.cpp).
#pragma once
#include <memory>

#include "machine/machine.h"
#include "machine/reset.h"

namespace fuzz {

// Set by the replay: the next inputs get a new machine each.
inline bool fresh_machines = false;

// The machine for the next input, in the state a new Machine(options) is in.
// A target passes the same options every time.
inline machine::Machine& MachineFor(const machine::Options& options) {
  static machine::ReusableMachine* kept = nullptr;  // for the whole run
  static std::unique_ptr<machine::Machine> fresh;
  fresh.reset();
  if (fresh_machines) {
    fresh = std::make_unique<machine::Machine>(options);
    return *fresh;
  }
  if (!kept) kept = new machine::ReusableMachine(options);
  return kept->Reset();
}

}  // namespace fuzz
