/*
 * Carries a host's key, stick and mouse input to the machine's devices and brings back sound, the
 * displayed frame and a few counters. Each input call first describes itself to the machine's
 * watch through Tell and then acts on the device, so a watch sees the machine as it was before the
 * input took effect. Sound passes the watch too, whether taken in one go or streamed to a sink.
 * The object holds just a reference to the machine, so a new one can be made for each use.
 */
#include "machine/host_side.h"

#include "machine/machine.h"

namespace machine {

HostSide Machine::host() { return HostSide(*this); }

namespace {
// The watch is optional: without one the event is dropped and the caller's device call goes ahead
// as usual.
void Tell(Machine& m, HostEvent event) {
  if (m.host_watch) m.host_watch->Input(m, event);
}
}  // namespace

void HostSide::PressKey(uint8_t make, bool extended) {
  Tell(m_, {.kind = HostEvent::Kind::Press, .make = make, .extended = extended});
  m_.keyboard.Press(make, extended);
}
void HostSide::ReleaseKey(uint8_t make, bool extended) {
  Tell(m_, {.kind = HostEvent::Kind::Release, .make = make, .extended = extended});
  m_.keyboard.Release(make, extended);
}
void HostSide::SendKeyBytes(std::span<const uint8_t> bytes) {
  Tell(m_, {.kind = HostEvent::Kind::KeyBytes, .bytes = {bytes.begin(), bytes.end()}});
  for (uint8_t b : bytes) m_.keyboard.Send({b});
}
void HostSide::SetKeyRepeat(bool on) {
  Tell(m_, {.kind = HostEvent::Kind::KeyRepeat, .on = on});
  m_.keyboard.SetTypematic(on);
}

bool HostSide::stick_attached() const { return m_.game_port.attached(); }
void HostSide::SetStickAttached(bool attached) {
  Tell(m_, {.kind = HostEvent::Kind::StickAttached, .on = attached});
  m_.game_port.SetAttached(attached);
}
void HostSide::MoveStick(int x_thousandths, int y_thousandths) {
  Tell(m_, {.kind = HostEvent::Kind::Stick, .x = x_thousandths, .y = y_thousandths});
  m_.game_port.SetPosition(x_thousandths, y_thousandths);
}
void HostSide::SetStickButton(int button, bool pressed) {
  Tell(m_, {.kind = HostEvent::Kind::StickButton, .button = button, .on = pressed});
  m_.game_port.SetButton(button, pressed);
}

bool HostSide::mouse_present() const { return m_.mouse.present(); }
void HostSide::MoveMouse(int x, int y) {
  Tell(m_, {.kind = HostEvent::Kind::Mouse, .x = x, .y = y});
  m_.mouse.MoveToPixel(x, y);
}
void HostSide::SetMouseButton(int button, bool down) {
  Tell(m_, {.kind = HostEvent::Kind::MouseButton, .button = button, .on = down});
  m_.mouse.SetButton(button, down);
}

bool HostSide::has_sound() const { return m_.sound_blaster != nullptr; }
std::vector<uint8_t> HostSide::TakeSound() {
  std::vector<uint8_t> bytes = m_.sound_blaster ? m_.sound_blaster->TakeOutput() : std::vector<uint8_t>{};
  // Without a card the watch is still called, with an empty span.
  if (m_.host_watch) m_.host_watch->SoundTaken(bytes);
  return bytes;
}
// Zero means no card, here and in the rate below, so a caller has to check before dividing by
// either.
uint64_t HostSide::sound_period_ns() const { return m_.sound_blaster ? m_.sound_blaster->sample_period_ns() : 0; }
uint32_t HostSide::sound_rate_hz() const { return m_.sound_blaster ? m_.sound_blaster->rate_hz() : 0; }
void HostSide::SetSoundSink(std::function<void(std::span<const uint8_t>)> sink) {
  if (!m_.sound_blaster) return;
  // The callback outlives this call, while host() hands out HostSide by value, so it captures the
  // machine's address and not `this`. The machine must stay at that address as long as the
  // callback is installed.
  Machine* machine = &m_;
  m_.sound_blaster->SetOutputSink([machine, sink = std::move(sink)](std::span<const uint8_t> bytes) {
    if (machine->host_watch) machine->host_watch->SoundTaken(bytes);
    if (sink) sink(bytes);
  });
}
void HostSide::KeepSound(bool keep) {
  if (m_.sound_blaster) m_.sound_blaster->KeepOutput(keep);
}

DisplayedFrame HostSide::Frame() const { return DisplayFrame(m_); }
bool HostSide::text_mode() const { return m_.video.mode() == 3; }
uint64_t HostSide::keyboard_bytes_sent() const { return m_.keyboard.bytes_sent(); }
uint64_t HostSide::keyboard_bytes_waiting() const { return m_.keyboard.bytes_waiting(); }
bool HostSide::keyboard_output_full() const { return m_.keyboard.output_full(); }
uint64_t HostSide::timer_interrupts_taken() const { return m_.pic.taken(0); }
uint8_t HostSide::TextChar(int row, int column) const { return m_.video.TextChar(row, column); }

}  // namespace machine
