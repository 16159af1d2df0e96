// A machine kept for many runs: Reset brings it back to the state a new
// machine of the same options is in, without building one. The fuzz targets
// that drive the program run every input on one such machine.
#pragma once
#include <memory>

#include "machine/machine.h"

namespace machine {

class ReusableMachine {
 public:
  // A machine with a trace cannot be reset (its trace file is not).
  explicit ReusableMachine(Options options);
  ~ReusableMachine();
  ReusableMachine(const ReusableMachine&) = delete;
  ReusableMachine& operator=(const ReusableMachine&) = delete;

  Machine& machine() { return *machine_; }
  // Memory, video memory, every device, the interrupt vectors and flag, the
  // end checks and the standard error as the constructor left them; the DOS
  // files the last run left open are closed.
  Machine& Reset();

 private:
  struct PowerOn;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<PowerOn> power_on_;
};

}  // namespace machine
