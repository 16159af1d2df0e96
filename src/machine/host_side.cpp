#include "machine/host_side.h"

#include "machine/machine.h"

namespace machine {

HostSide Machine::host() { return HostSide(*this); }

void HostSide::PressKey(uint8_t make, bool extended) { m_.keyboard.Press(make, extended); }
void HostSide::ReleaseKey(uint8_t make, bool extended) { m_.keyboard.Release(make, extended); }
void HostSide::SendKeyBytes(std::initializer_list<uint8_t> bytes) { m_.keyboard.Send(bytes); }
void HostSide::SetKeyRepeat(bool on) { m_.keyboard.SetTypematic(on); }

bool HostSide::stick_attached() const { return m_.game_port.attached(); }
void HostSide::SetStickAttached(bool attached) { m_.game_port.SetAttached(attached); }
void HostSide::MoveStick(int x_thousandths, int y_thousandths) { m_.game_port.SetPosition(x_thousandths, y_thousandths); }
void HostSide::SetStickButton(int button, bool pressed) { m_.game_port.SetButton(button, pressed); }

bool HostSide::mouse_present() const { return m_.mouse.present(); }
void HostSide::MoveMouse(int x, int y) { m_.mouse.MoveToPixel(x, y); }
void HostSide::SetMouseButton(int button, bool down) { m_.mouse.SetButton(button, down); }

bool HostSide::has_sound() const { return m_.sound_blaster != nullptr; }
std::vector<uint8_t> HostSide::TakeSound() {
  return m_.sound_blaster ? m_.sound_blaster->TakeOutput() : std::vector<uint8_t>{};
}
uint64_t HostSide::sound_period_ns() const { return m_.sound_blaster ? m_.sound_blaster->sample_period_ns() : 0; }
uint32_t HostSide::sound_rate_hz() const { return m_.sound_blaster ? m_.sound_blaster->rate_hz() : 0; }
void HostSide::SetSoundSink(std::function<void(std::span<const uint8_t>)> sink) {
  if (m_.sound_blaster) m_.sound_blaster->SetOutputSink(std::move(sink));
}
void HostSide::KeepSound(bool keep) {
  if (m_.sound_blaster) m_.sound_blaster->KeepOutput(keep);
}

DisplayedFrame HostSide::Frame() const { return DisplayFrame(m_); }
bool HostSide::text_mode() const { return m_.video.mode() == 3; }
uint8_t HostSide::TextChar(int row, int column) const { return m_.video.TextChar(row, column); }

}  // namespace machine
