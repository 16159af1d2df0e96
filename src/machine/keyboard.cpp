/*
 * Turns key presses, releases and raw bytes into one queue of scan code bytes and hands them to
 * the program one at a time. Queue and reads of the data port ask ScheduleDelivery for a delivery,
 * which books at most one event; Deliver then moves the front byte to output_ and pulses the
 * interrupt line. The next byte needs the last one read, so a program that stops reading stalls
 * the queue. A held key feeds the same queue through Repeat.
 */
#include "machine/keyboard.h"

#include "hardware/keyboard_controller.h"
#include "machine/bios_keyboard.h"
#include "machine/pic.h"

namespace machine {

namespace {
using hw::kExtendedPrefix;
}  // namespace

Attachment KeyboardController::attachment() const {
  return {.family = hw::DeviceFamily::KeyboardController,
          .irq = kIrq,
          .routine = bios_keyboard::KeyboardInterrupt};
}

uint8_t KeyboardController::In(uint16_t port) {
  switch (port) {
    case hw::kKeyboardData:
      // Only the first read after a delivery frees the buffer; later reads return the same byte
      // again and book nothing.
      if (output_full_) {
        output_full_ = false;
        ScheduleDelivery();
      }
      return output_;
    case hw::kKeyboardPortB:
      return port_b_ & 0x0F;
    case hw::kKeyboardStatus:
      return uint8_t(hw::kKeyboardSystemFlag | hw::kKeyboardNotInhibited | (output_full_ ? hw::kKeyboardOutputFull : 0));
    default:
      return 0xFF;
  }
}

void KeyboardController::Out(uint16_t port, uint8_t value) {
  if (port == hw::kKeyboardPortB) port_b_ = value & 0x0F;
}

void KeyboardController::Queue(uint8_t byte) {
  queue_.push_back(byte);
  ScheduleDelivery();
}

void KeyboardController::ScheduleDelivery() {
  if (output_full_ || delivery_scheduled_ || queue_.empty()) return;
  uint64_t at = scheduler_.now_ns();
  // The gap runs from the last delivery, not from the read: after a byte sent at 5 ms, a read at
  // 5.2 ms books the next for 6 ms, a read at 9 ms books it for 9 ms.
  if (sent_any_ && at < last_sent_ns_ + kByteTimeNs) at = last_sent_ns_ + kByteTimeNs;
  delivery_scheduled_ = true;
  scheduler_.Schedule(at, "keyboard byte", [this] { Deliver(); });
}

void KeyboardController::Deliver() {
  delivery_scheduled_ = false;
  if (output_full_ || queue_.empty()) return;
  output_ = queue_.front();
  queue_.pop_front();
  output_full_ = true;
  sent_any_ = true;
  last_sent_ns_ = scheduler_.now_ns();
  ++bytes_sent_;
  pic_.Pulse(kIrq);
}

void KeyboardController::Press(uint8_t make, bool extended) {
  make &= 0x7F;
  if (extended) Queue(kExtendedPrefix);
  Queue(make);
  // A new press ends the earlier key's repeat even with typematic off.
  if (repeat_event_) scheduler_.Cancel(repeat_event_);
  repeat_event_ = 0;
  repeating_.reset();
  if (!typematic_) return;
  repeating_ = Key{make, extended};
  repeat_start_ns_ = scheduler_.now_ns() + kTypematicDelayNs;
  repeats_ = 0;
  repeat_event_ = scheduler_.Schedule(repeat_start_ns_, "keyboard typematic", [this] { Repeat(); });
}

void KeyboardController::Repeat() {
  repeat_event_ = 0;
  if (!repeating_) return;
  if (repeating_->extended) Queue(kExtendedPrefix);
  Queue(repeating_->make);
  // Counted before booking, so the second repeat falls one period after repeat_start_ns_. Due
  // times build on that fixed start and do not drift.
  ++repeats_;
  // The n-th repeat is due at a whole number of periods after the first.
  repeat_event_ = scheduler_.Schedule(repeat_start_ns_ + repeats_ * kTypematicPeriodNs, "keyboard typematic",
                                      [this] { Repeat(); });
}

void KeyboardController::Release(uint8_t make, bool extended) {
  make &= 0x7F;
  if (extended) Queue(kExtendedPrefix);
  Queue(uint8_t(make | hw::kBreakBit));
  // Releasing another key leaves the repeat of the one pressed last running.
  if (repeating_ && *repeating_ == Key{make, extended}) {
    repeating_.reset();
    if (repeat_event_) scheduler_.Cancel(repeat_event_);
    repeat_event_ = 0;
  }
}

void KeyboardController::Send(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Queue(b);
}

}  // namespace machine
