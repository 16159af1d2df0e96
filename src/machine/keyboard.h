// The keyboard controller (8042) with a keyboard sending scan code set 1
// (hardware/keyboard_controller.h gives the ports). The bit 7 pulse on 61h
// that older handlers give to acknowledge a byte has no effect.
//
// Every byte, an E0h prefix too, is a byte of its own with its own IRQ 1.
// A byte takes 1 ms on the serial line, and the next one waits until the
// last one was read from 60h. Break = make + 80h; extended keys send E0h
// before both. The key pressed last repeats its make code (E0h + make for
// extended keys) 500 ms after it went down and then every 91.74 ms (10.9 a
// second), until it is released.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>

#include "hardware/pic.h"
#include "machine/device.h"
#include "machine/scheduler.h"

namespace machine {

class Pic;

class KeyboardController : public Device {
 public:
  static constexpr uint64_t kByteTimeNs = 1'000'000;
  static constexpr uint64_t kTypematicDelayNs = 500'000'000;
  static constexpr uint64_t kTypematicPeriodNs = 91'740'000;  // (8 + 3) * 2 * 4.17 ms
  static constexpr uint8_t kIrq = hw::kKeyboardIrq;

  KeyboardController(Scheduler& scheduler, Pic& pic) : scheduler_(scheduler), pic_(pic) {}

  // The controller's ports and IRQ 1, with the BIOS's keyboard routine in
  // its vector.
  Attachment attachment() const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // The keyboard's side. `make` is the make code without its E0h prefix.
  void Press(uint8_t make, bool extended);
  void Release(uint8_t make, bool extended);
  // Raw bytes on the line, as they come (an error byte FFh, a lone prefix).
  void Send(std::initializer_list<uint8_t> bytes);
  // Off: a held key sends no repeats of its own (a host whose keyboard
  // repeats already sends them as makes).
  void SetTypematic(bool on) { typematic_ = on; }

  bool output_full() const { return output_full_; }
  size_t bytes_waiting() const { return queue_.size(); }
  uint64_t bytes_sent() const { return bytes_sent_; }

 private:
  struct Key {
    uint8_t make;
    bool extended;
    bool operator==(const Key&) const = default;
  };
  void Queue(uint8_t byte);
  void ScheduleDelivery();
  void Deliver();
  void Repeat();

  Scheduler& scheduler_;
  Pic& pic_;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool output_full_ = false;
  bool delivery_scheduled_ = false;
  uint64_t last_sent_ns_ = 0;
  bool sent_any_ = false;
  uint64_t bytes_sent_ = 0;
  uint8_t port_b_ = 0;
  std::optional<Key> repeating_;
  EventId repeat_event_ = 0;
  uint64_t repeat_start_ns_ = 0;
  uint64_t repeats_ = 0;
  bool typematic_ = true;
};

}  // namespace machine
