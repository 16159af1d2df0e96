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

// What a host hands the machine, as a watch of the host side sees it.
struct HostEvent {
  enum class Kind { Press, Release, KeyBytes, KeyRepeat, StickAttached, Stick, StickButton, Mouse, MouseButton };
  Kind kind = Kind::Press;
  uint8_t make = 0;            // Press, Release: without E0h
  bool extended = false;       // Press, Release
  std::vector<uint8_t> bytes{};  // KeyBytes
  int x = 0, y = 0;            // Stick: thousandths; Mouse: pixel
  int button = 0;              // StickButton, MouseButton
  bool on = false;             // KeyRepeat, StickAttached, StickButton, MouseButton (down)
};

// Sees every input event a host hands the machine, at the machine's time,
// and every piece of the card's output stream a host takes (a recorder).
class HostSideWatch {
 public:
  virtual ~HostSideWatch() = default;
  virtual void Input(const Machine& m, const HostEvent& event) = 0;
  virtual void SoundTaken(std::span<const uint8_t> bytes) = 0;
};

class HostSide {
 public:
  explicit HostSide(Machine& machine) : m_(machine) {}

  // Keys as set-1 make codes without their E0h prefix (`extended` sends it).
  void PressKey(uint8_t make, bool extended);
  void ReleaseKey(uint8_t make, bool extended);
  // Raw bytes on the keyboard's line, as a host's own repeats come.
  void SendKeyBytes(std::initializer_list<uint8_t> bytes) { SendKeyBytes(std::span(bytes.begin(), bytes.size())); }
  void SendKeyBytes(std::span<const uint8_t> bytes);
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
  // pieces as they are played (SoundBlaster::SetOutputSink). A null sink
  // drops them. The host side's watch sees them either way.
  void SetSoundSink(std::function<void(std::span<const uint8_t>)> sink);

  // What the monitor shows now; whether that is text mode 3, and a cell's
  // character there.
  DisplayedFrame Frame() const;
  bool text_mode() const;
  // What a host that holds keys back watches: the bytes the keyboard
  // controller has put in its output buffer so far, those still waiting to
  // go there, whether the buffer holds one unread, and how many timer
  // interrupts (IRQ 0) the CPU has taken.
  uint64_t keyboard_bytes_sent() const;
  uint64_t keyboard_bytes_waiting() const;
  bool keyboard_output_full() const;
  uint64_t timer_interrupts_taken() const;
  uint8_t TextChar(int row, int column) const;

 private:
  Machine& m_;
};

}  // namespace machine
