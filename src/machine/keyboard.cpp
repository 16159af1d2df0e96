#include "machine/keyboard.h"

#include "machine/pic.h"

namespace machine {

namespace {
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusSystemFlag = 0x04;
constexpr uint8_t kStatusNotInhibited = 0x10;
}  // namespace

uint8_t KeyboardController::In(uint16_t port) {
  switch (port) {
    case 0x60:
      if (output_full_) {
        output_full_ = false;
        ScheduleDelivery();
      }
      return output_;
    case 0x61:
      return port_b_ & 0x0F;
    case 0x64:
      return uint8_t(kStatusSystemFlag | kStatusNotInhibited | (output_full_ ? kStatusOutputFull : 0));
    default:
      return 0xFF;
  }
}

void KeyboardController::Out(uint16_t port, uint8_t value) {
  if (port == 0x61) port_b_ = value & 0x0F;
}

void KeyboardController::Queue(uint8_t byte) {
  queue_.push_back(byte);
  ScheduleDelivery();
}

void KeyboardController::ScheduleDelivery() {
  if (output_full_ || delivery_scheduled_ || queue_.empty()) return;
  uint64_t at = scheduler_.now_ns();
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
  ++repeats_;
  // The n-th repeat is due at a whole number of periods after the first.
  repeat_event_ = scheduler_.Schedule(repeat_start_ns_ + repeats_ * kTypematicPeriodNs, "keyboard typematic",
                                      [this] { Repeat(); });
}

void KeyboardController::Release(uint8_t make, bool extended) {
  make &= 0x7F;
  if (extended) Queue(kExtendedPrefix);
  Queue(uint8_t(make | 0x80));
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
