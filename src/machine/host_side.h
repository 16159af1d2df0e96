// The machine as the hosts see it: the keyboard's keys, the stick, the
// mouse, the sound the card has played and the displayed frame. The hosts
// (headless, window, browser) and the input script talk to the machine
// through this, not through its devices.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "machine/vga.h"

namespace machine {

class Machine;

class HostSide {
 public:
  explicit HostSide(Machine& machine) : m_(machine) {}

  // Keys as set-1 make codes without their E0h prefix (`extended` sends it).
  void PressKey(uint8_t make, bool extended);
  void ReleaseKey(uint8_t make, bool extended);
  // Raw bytes on the keyboard's line, as a host's own repeats come.
  void SendKeyBytes(std::initializer_list<uint8_t> bytes);
  // Off: a held key makes no repeats of its own (the host sends them).
  void SetKeyRepeat(bool on);

  // The joystick on the game port: positions in thousandths (-1000 left /
  // up, 1000 right / down), buttons 1 and 2.
  bool stick_attached() const;
  void SetStickAttached(bool attached);
  void MoveStick(int x_thousandths, int y_thousandths);
  void SetStickButton(int button, bool pressed);

  // The mouse: the pointer at a pixel of the 320 x 200 screen, buttons 1
  // (left) and 2 (right). Nothing happens without a mouse.
  bool mouse_present() const;
  void MoveMouse(int x, int y);
  void SetMouseButton(int button, bool down);

  // The card's output stream: the bytes played since the last take (none
  // without a card), its sample period and rate, and whether to keep it at
  // all (a host without use for it drops it as it plays).
  bool has_sound() const;
  std::vector<uint8_t> TakeSound();
  uint64_t sound_period_ns() const;
  uint32_t sound_rate_hz() const;
  void KeepSound(bool keep);
  // A host writing the stream as it plays: the kept bytes go to `sink` in
  // pieces as they are played (SoundBlaster::SetOutputSink).
  void SetSoundSink(std::function<void(std::span<const uint8_t>)> sink);

  // What the monitor shows now; whether that is text mode 3, and a cell's
  // character there.
  DisplayedFrame Frame() const;
  bool text_mode() const;
  uint8_t TextChar(int row, int column) const;

 private:
  Machine& m_;
};

}  // namespace machine
