// The game port at 201h (hardware/game_port.h) with one analogue
// joystick, or nothing attached.
//
// After a write, an axis bit stays 1 for 24.2 us + 0.011 us per ohm of the
// stick's resistance (0..100 kOhm across the travel), in virtual time. With
// nothing attached nothing charges: every bit reads 1. The second stick is
// never attached, so bits 2, 3, 6 and 7 always read 1. The stick may be
// pulled out and put back while the PC runs.
#pragma once
#include <cstdint>

#include "machine/device.h"
#include "machine/scheduler.h"

namespace machine {

class GamePort : public Device {
 public:
  // A position is in thousandths: -1000 left / up, 0 centre, 1000 right / down.
  static constexpr int kFullTravel = 1000;

  GamePort(Scheduler& scheduler, bool attached) : scheduler_(scheduler), attached_(attached) {}

  Attachment attachment() const override { return {.family = hw::DeviceFamily::GamePort}; }
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  bool attached() const { return attached_; }
  // The stick pulled out or put back while the PC runs; put back, it times
  // from the next write.
  void SetAttached(bool attached);
  void SetPosition(int x_thousandths, int y_thousandths);
  void SetButton(int button, bool pressed);  // button 1 or 2
  uint64_t reads() const { return reads_; }
  uint64_t writes() const { return writes_; }

  // The time an axis bit stays set for a position.
  static uint64_t TimingNs(int thousandths);

 private:
  Scheduler& scheduler_;
  bool attached_;
  bool fired_ = false;
  uint64_t fired_at_ns_ = 0;
  uint64_t x_ns_ = TimingNs(0);  // the timings of the last write
  uint64_t y_ns_ = TimingNs(0);
  int x_ = 0;
  int y_ = 0;
  bool buttons_[2] = {false, false};
  uint64_t reads_ = 0;
  uint64_t writes_ = 0;
};

}  // namespace machine
