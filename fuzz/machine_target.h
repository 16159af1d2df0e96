// The targets that drive the program run every input on one machine, reset
// before each (machine/reset.h), instead of building a virtual PC per input.
// The replay the tests run checks that the reset machine is a new one in all
// but name (see replay_main.cpp).
#pragma once
#include <memory>

#include "machine/machine.h"
#include "machine/reset.h"

namespace fuzz {

struct MachineTarget {
  bool fresh_machines = false;  // set by the replay: a new machine per input
  const machine::Options* options = nullptr;
  machine::ReusableMachine* kept = nullptr;  // for the whole run
  std::unique_ptr<machine::Machine> fresh;
};

inline MachineTarget& Target() {
  static MachineTarget target;
  return target;
}

// The machine for the next input, in the state a new Machine(options) is in.
// A target passes the same options every time.
inline machine::Machine& MachineFor(const machine::Options& options) {
  MachineTarget& t = Target();
  t.options = &options;
  t.fresh.reset();
  if (t.fresh_machines) {
    t.fresh = std::make_unique<machine::Machine>(options);
    return *t.fresh;
  }
  if (!t.kept) t.kept = new machine::ReusableMachine(options);
  return t.kept->Reset();
}

}  // namespace fuzz
