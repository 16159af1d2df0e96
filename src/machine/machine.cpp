/*
 * Builds the virtual PC, connects its devices to the ports and interrupt vectors, and moves
 * virtual time. The constructor sets up memory, BIOS and devices in a fixed order, then records
 * the power-on state. While the program runs, RunEventsTo runs the due device events in time order
 * and lets the interrupts they raise reach the program after each one. Interrupts pass only while
 * interrupt_flag_ is on, and the PIC picks the line. The time limit ends a run by an exception.
 */
#include "machine/machine.h"

#include <algorithm>
#include <cstdio>

#include "hardware/pic.h"
#include "machine/vga_timing.h"

namespace machine {

namespace {
// The machines alive, most recent last: the last is the current one.
std::vector<Machine*> g_machines;
}  // namespace

// Pads with zeros to `digits` but does not cut a wider value: Hex(0x220, 1) gives 220.
std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
  return buffer;
}

Machine::Machine(Options options)
    : pit(scheduler, pic), video(*this), keyboard(scheduler, pic), game_port(scheduler, options.joystick),
      mouse(*this, options.mouse), options_(std::move(options)), memory_(MakeZeroedArray<uint8_t>(kMemorySizeWithGuard)),
      port_map_(MakeZeroedArray<Device*>(65536)) {
  g_machines.push_back(this);
  scheduler.SetTimeBound(options_.time_limit_ns);
  current_ = this;
  if (!options_.trace_path.empty()) trace.Open(options_.trace_path);
  // Where the sound card sits (the host places it), before anything else.
  if (tracing())
    TraceLine("card", options_.sound_blaster ? "sb " + Hex(options_.sb_port, 3) + " " + Hex(options_.sb_irq, 1) + " " +
                                                    Hex(options_.sb_dma, 1)
                                              : "none");
  dos.SetDirectory(options_.dir);
  dos.SetDataDirectory(options_.data_dir);
  // The heap starts at 64 KB, so 576 KB of it ends at 640 KB (A0000h), where the video window
  // begins; a larger request is cut to that.
  uint32_t heap_kb = options_.heap_kb > 576 ? 576 : options_.heap_kb;
  heap.Reset(kHeapStart, kHeapStart + heap_kb * 1024);

  // Fills every vector, so it must run before AttachDevices puts the devices' own routines in.
  InstallBios();
  video.PowerOn();
  StoreCommandLine();
  // These must exist before AttachDevices, which dereferences vga and dma; the sound card also
  // takes a reference to dma.
  vga = std::make_unique<Vga>(*this);
  dma = std::make_unique<Dma>(memory_.get());
  if (options_.sound_blaster)
    sound_blaster = std::make_unique<SoundBlaster>(scheduler, pic, *dma, options_.sb_port, options_.sb_irq);
  AttachDevices();
  mouse.PowerOn();
  vga->PowerOn();

  // Taken after attachment, so the devices' routines and their unmasked lines count as part of the
  // power-on state.
  power_on_vectors_ = vectors_;
  power_on_mask_ = pic.imr();
}

void Machine::AttachDevices() {
  Attach(pic);
  Attach(pit);
  Attach(keyboard);
  Attach(game_port);
  Attach(mouse);
  Attach(*vga);
  Attach(*dma);
  // The card last: over a device (which the host and the program never let
  // happen) it would hide it.
  if (sound_blaster) Attach(*sound_blaster);
}

void Machine::Attach(Device& device) {
  const Attachment a = device.attachment();
  if (a.family)
    for (const auto& row : hw::kDevicePorts)
      if (row.family == *a.family) MapPorts(row.first, row.last, device);
  if (a.own_ports) MapPorts(a.first, a.last, device);
  // A line is opened only together with a routine to serve it. For IRQ 1 this clears bit 1 of the
  // mask; writing through the port also makes the PIC work out its pending line again.
  if (a.irq >= 0 && a.irq < 8 && a.routine) {
    vectors_[hw::IrqVector(a.irq)] = a.routine;
    pic.Out(hw::kPicMask, uint8_t(pic.imr() & ~(1u << a.irq)));
  }
  devices_.push_back(&device);
}

Machine::~Machine() {
  dos.CloseAll();
  // Machines may end in any order: the most recent one left becomes current, or none.
  std::erase(g_machines, this);
  current_ = g_machines.empty() ? nullptr : g_machines.back();
}

void Machine::NoMachine() { throw std::logic_error("no machine is running"); }

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const auto& a : arguments) tail += " " + a;
  return tail;
}

void Machine::StoreCommandLine() {
  // PSP:0080h holds the tail's length, 0081h the tail: a leading blank, the
  // arguments separated by blanks, then an uncounted CR. The host warns when
  // the cut below drops anything.
  std::string tail = CommandTail(options_.arguments);
  // At the full 126 bytes the tail fills 81h to FEh and the CR lands on FFh, the last byte of the
  // 256-byte PSP.
  if (tail.size() > kCommandTailBytes) tail.resize(kCommandTailBytes);
  uint8_t* psp = memory_.get() + uint32_t(kPspSegment) * 16;
  psp[0x80] = uint8_t(tail.size());
  for (size_t i = 0; i < tail.size(); ++i) psp[0x81 + i] = uint8_t(tail[i]);
  psp[0x81 + tail.size()] = 0x0D;
}

void Machine::SetInterruptFlag(bool on) {
  interrupt_flag_ = on;
  // Requests that came while the flag was off are taken here, without waiting for the next contact
  // point.
  if (on) DeliverInterrupts();
}

// Runs the handler with interrupts off, then puts back the caller's flag instead of turning it on,
// so a call made with interrupts off stays that way.
void Machine::CallInterruptHandler(hw::InterruptHandler handler) {
  bool saved = interrupt_flag_;
  interrupt_flag_ = false;
  handler();
  interrupt_flag_ = saved;
}

void Machine::DeliverPendingInterrupts() {
  // The PIC is asked again after each handler: its end of interrupt may have unblocked another
  // request, while a line still in service holds back itself and all lower ones.
  while (interrupt_flag_) {
    auto irq = pic.Pending();
    if (!irq) return;
    pic.Acknowledge(*irq);
    if (tracing()) TraceLine("irq", std::to_string(*irq));
    hw::InterruptHandler handler = vectors_[uint8_t(pic.vector_base() + *irq)];
    // The destructor counts back down even when the handler is left by an exception, such as
    // TimeLimitReached from a contact point inside it.
    struct Depth {
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
    } depth(interrupt_depth_);
    interrupt_flag_ = false;
    // If the program ends inside the handler, the flag stays as the handler
    // left it: no IRET ever runs.
    handler();
    interrupt_flag_ = true;
  }
}

void Machine::RunEventsTo(uint64_t target_ns) {
  const uint64_t limit = options_.time_limit_ns;
  for (;;) {
    // Asked afresh each round, as an event or a handler can book new ones: reading a key's byte
    // books the next byte.
    auto due = scheduler.NextDue();
    if (!due || *due > target_ns) break;
    // The clock stops exactly at the limit, and the event beyond it does not run.
    if (*due > limit) {
      scheduler.AdvanceTo(limit);
      throw TimeLimitReached();
    }
    scheduler.RunNext(*due);
    DeliverInterrupts();
  }
  if (target_ns > limit) {
    scheduler.AdvanceTo(limit);
    throw TimeLimitReached();
  }
  scheduler.AdvanceTo(target_ns);
  DeliverInterrupts();
}

void Machine::Idle() {
  auto due = scheduler.NextDue();
  // With no event booked nothing could end the wait, so the target is put 1 ns past the limit to
  // end the run. The max keeps an overdue event from asking for a time in the past.
  AdvanceTo(due ? std::max(*due, now_ns()) : options_.time_limit_ns + 1);
}

void Machine::Delay(uint32_t delay_ms) { AdvanceTo(now_ns() + uint64_t(delay_ms) * 1000000); }

void Machine::WaitVerticalRetrace() {
  AdvanceTo(vga_timing::RetraceStartNs(vga_timing::NextRetraceFrame(now_ns())));
}

void Machine::WriteStandardError(std::string_view text) {
  standard_error_ += text;
  if (standard_error_sink) standard_error_sink(text);
}

}  // namespace machine
