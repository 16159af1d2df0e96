// The virtual PC behind the hardware layer.
//
// One machine is current at a time; the functions of src/hardware/ talk to
// it. Time moves only at the program's contact points (port accesses, Idle,
// Delay, WaitVerticalRetrace): each port access costs 1 us, the waits jump to
// their ends, and device events due meanwhile run in time order, with the
// interrupts they raise delivered as they happen. Pure computation takes no
// virtual time, so a run is the same every time.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/cpu.h"
#include "hardware/device_ports.h"
#include "machine/device.h"
#include "machine/dma.h"
#include "machine/dos_files.h"
#include "machine/game_port.h"
#include "machine/heap.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/scheduler.h"
#include "machine/sound_blaster.h"
#include "machine/trace.h"
#include "machine/vga.h"
#include "machine/video_bios.h"

namespace machine {

class HostSide;
class HostSideWatch;

struct Options {
  std::filesystem::path dir = ".";        // the DOS current directory
  // Non-empty: the installed data beneath `dir`, read where `dir` has no
  // file of the name, never written.
  std::filesystem::path data_dir;
  std::vector<std::string> arguments;     // the program's command line
  uint32_t heap_kb = 576;                 // conventional memory for the heap
  uint64_t time_limit_ns = 3600ull * 1000000000ull;
  std::string trace_path;                 // empty: no trace
  bool joystick = false;                  // a centred stick on the game port
  bool mouse = true;                      // a mouse driver answers INT 33h
  bool sound_blaster = true;
  uint16_t sb_port = 0x220;
  uint8_t sb_irq = 7;
  uint8_t sb_dma = 1;
};

// The ports the machine's own devices decode, whatever its options, and the
// card's sixteen: the PC's table, which the host and the program place the
// card by (the card is mapped last, so over a device it would hide it).
using hw::DeviceInPorts;
using hw::DevicePorts;
using hw::kDevicePorts;
using hw::kSoundBlasterPorts;

// The DOS command tail at PSP:0081h: a blank before each argument, at most
// 126 bytes (the count byte and the closing CR take the rest of the 128).
constexpr size_t kCommandTailBytes = 126;
// The tail of `arguments` before it is cut to kCommandTailBytes.
std::string CommandTail(const std::vector<std::string>& arguments);

// Thrown from a contact point when virtual time would pass the bound.
class TimeLimitReached : public std::runtime_error {
 public:
  TimeLimitReached() : std::runtime_error("virtual time limit reached") {}
};

class Machine {
 public:
  static constexpr uint16_t kPspSegment = 0x0FF0;   // the program segment prefix
  static constexpr uint32_t kHeapStart = 0x10000;   // the heap runs up from 64 KB
  static constexpr uint32_t kMemorySizeWithGuard = (1u << 20) + 0x10000;

  explicit Machine(Options options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the hardware layer talks to (the most recently made one that
  // still exists).
  static Machine& Current();
  static bool HasCurrent();

  const Options& options() const { return options_; }
  // What the hosts use: keys, stick, mouse, sound, the displayed frame
  // (machine/host_side.h).
  HostSide host();
  uint64_t now_ns() const { return scheduler.now_ns(); }

  // The port bus (port_bus.cpp). An undecoded port reads FFh and ignores
  // writes.
  bool port_decoded(uint16_t port) const { return port_map_[port] != nullptr; }
  // The device that answers `port`, or null.
  const Device* device_at(uint16_t port) const { return port_map_[port]; }
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  void OutString(uint16_t port, const uint8_t* data, size_t count);

  // The CPU.
  bool interrupt_flag() const { return interrupt_flag_; }
  void SetInterruptFlag(bool on);
  hw::InterruptHandler vector(uint8_t n) const { return vectors_[n]; }
  void SetVector(uint8_t n, hw::InterruptHandler handler) { vectors_[n] = handler; }
  void CallInterruptHandler(hw::InterruptHandler handler);
  void DeliverInterrupts();
  int interrupt_depth() const { return interrupt_depth_; }

  // Time.
  void AdvanceTo(uint64_t target_ns);
  void Idle();
  void Delay(uint32_t delay_ms);
  void WaitVerticalRetrace();

  // Memory: 1 MB, with 64 KB more behind it so that a segment at the top can
  // be addressed to its end without leaving the array (the A20 wrap is not
  // modelled).
  uint8_t* memory() { return memory_.data(); }

  // Tracing (no-op unless --trace was given).
  bool tracing() const { return trace.enabled(); }
  void TraceLine(std::string_view kind, std::string_view fields) { trace.Line(now_ns(), kind, fields); }

  // The runtime's standard error: kept for tests, and passed to the sink.
  void WriteStandardError(std::string_view text);
  const std::string& standard_error() const { return standard_error_; }
  std::function<void(std::string_view)> standard_error_sink;
  // Sees what the hosts hand the machine through host() (a recorder); not
  // owned, null for none.
  HostSideWatch* host_watch = nullptr;

  // The end-of-run check (end_check.cpp): what the program must have
  // restored, the vectors and the card's line here and then each device's
  // own check. One line per mismatch, empty when all is as it must be.
  std::vector<std::string> EndCheck() const;
  hw::InterruptHandler power_on_vector(uint8_t n) const { return power_on_vectors_[n]; }
  // The interrupt vector of the Sound Blaster's line, or -1 for a line the
  // program cannot drive.
  int sound_vector() const;

  Scheduler scheduler;
  Trace trace;
  Pic pic;
  Pit pit;
  Heap heap;
  DosFiles dos;
  VideoBios video;

  KeyboardController keyboard;
  GamePort game_port;
  MouseDriver mouse;
  std::unique_ptr<Vga> vga;  // with the A000h window and 256 KB of video memory
  std::unique_ptr<Dma> dma;                     // channel 1 only
  std::unique_ptr<SoundBlaster> sound_blaster;  // null with --no-sb

 private:
  friend class ReusableMachine;  // machine/reset.h
  void StoreCommandLine();
  // The BIOS (bios.cpp): the dummy handler in every vector and the data
  // area as the PC has it after start-up.
  void InstallBios();
  // Every device, in this order: its ports on the bus, the routine in its
  // line's vector, its end check.
  void AttachDevices();
  void Attach(Device& device);
  void MapPorts(uint16_t first, uint16_t last, Device& device);

  Options options_;
  std::vector<uint8_t> memory_;
  std::vector<Device*> port_map_;  // 65536 entries, null for an undecoded port
  std::vector<const Device*> devices_;  // in attachment order
  bool interrupt_flag_ = true;
  int interrupt_depth_ = 0;
  std::array<hw::InterruptHandler, 256> vectors_{};
  std::array<hw::InterruptHandler, 256> power_on_vectors_{};
  uint8_t power_on_mask_ = 0;  // the interrupt mask once the PC had started
  std::string standard_error_;
};

// Formatting helpers for trace lines.
std::string Hex(uint32_t value, int digits);

}  // namespace machine
