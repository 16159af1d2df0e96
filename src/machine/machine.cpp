#include "machine/machine.h"

#include <algorithm>
#include <cstdio>

#include "machine/bios_keyboard.h"
#include "machine/vga_timing.h"

namespace machine {

namespace {
// The machines alive, most recent last: the last is the current one.
std::vector<Machine*> g_machines;

// The power-on handlers of the machine's BIOS.
void BiosTimerInterrupt();
void DummyInterrupt() {}
}  // namespace

std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
  return buffer;
}

Machine::Machine(Options options)
    : pit(scheduler, pic), video(*this), keyboard(scheduler, pic), game_port(scheduler, options.joystick),
      mouse(*this, options.mouse), options_(std::move(options)), memory_(kMemorySizeWithGuard, 0),
      port_devices_(1), port_map_(65536, 0) {
  g_machines.push_back(this);
  if (!options_.trace_path.empty()) trace.Open(options_.trace_path);
  // Where the sound card sits (the host places it), before anything else.
  if (tracing())
    TraceLine("card", options_.sound_blaster ? "sb " + Hex(options_.sb_port, 3) + " " + Hex(options_.sb_irq, 1) + " " +
                                                    Hex(options_.sb_dma, 1)
                                              : "none");
  dos.SetDirectory(options_.dir);
  dos.SetDataDirectory(options_.data_dir);
  uint32_t heap_kb = options_.heap_kb > 576 ? 576 : options_.heap_kb;
  heap.Reset(kHeapStart, kHeapStart + heap_kb * 1024);

  MapPorts(0x20, 0x21, [this](uint16_t p) { return pic.In(p); }, [this](uint16_t p, uint8_t v) { pic.Out(p, v); });
  MapPorts(0x40, 0x43, [this](uint16_t p) { return pit.In(p); }, [this](uint16_t p, uint8_t v) { pit.Out(p, v); });

  InstallBios();
  video.PowerOn();
  StoreCommandLine();
  // Devices with files of their own are attached here.
  MapPorts(0x60, 0x61, [this](uint16_t p) { return keyboard.In(p); },
           [this](uint16_t p, uint8_t v) { keyboard.Out(p, v); });
  MapPorts(0x64, 0x64, [this](uint16_t p) { return keyboard.In(p); },
           [this](uint16_t p, uint8_t v) { keyboard.Out(p, v); });
  vectors_[0x09] = bios_keyboard::KeyboardInterrupt;
  MapPorts(0x201, 0x201, [this](uint16_t p) { return game_port.In(p); },
           [this](uint16_t p, uint8_t v) { game_port.Out(p, v); });
  mouse.PowerOn();
  AddEndCheck([this](std::vector<std::string>& lines) { mouse.EndCheck(lines); });
  vga = std::make_unique<Vga>(*this);
  vga->PowerOn();
  dma = std::make_unique<Dma>(memory_.data());
  // The card pulls its due bytes before the DMA registers change under it.
  auto sound_catch_up = [this] {
    if (sound_blaster) sound_blaster->CatchUp();
  };
  MapPorts(0x00, 0x0F, [this, sound_catch_up](uint16_t p) { sound_catch_up(); return dma->In(p); },
           [this, sound_catch_up](uint16_t p, uint8_t v) { sound_catch_up(); dma->Out(p, v); });
  MapPorts(0x83, 0x83, [this, sound_catch_up](uint16_t p) { sound_catch_up(); return dma->In(p); },
           [this, sound_catch_up](uint16_t p, uint8_t v) { sound_catch_up(); dma->Out(p, v); });
  AddEndCheck([this](std::vector<std::string>& lines) {
    if (!dma->channel1_masked()) lines.push_back("DMA channel 1 left unmasked");
  });
  if (options_.sound_blaster) {
    sound_blaster = std::make_unique<SoundBlaster>(scheduler, pic, *dma, options_.sb_port, options_.sb_irq);
    MapPorts(options_.sb_port, uint16_t(options_.sb_port + kSoundBlasterPorts - 1),
             [this](uint16_t p) { return sound_blaster->In(p); },
             [this](uint16_t p, uint8_t v) { sound_blaster->Out(p, v); });
    AddEndCheck([this](std::vector<std::string>& lines) {
      if (sound_blaster->dma_output_running()) lines.push_back("Sound Blaster DMA output not halted");
    });
  }

  power_on_vectors_ = vectors_;
  power_on_mask_ = pic.imr();
}

Machine::~Machine() {
  dos.CloseAll();
  std::erase(g_machines, this);
}

Machine& Machine::Current() {
  if (g_machines.empty()) throw std::logic_error("no machine is running");
  return *g_machines.back();
}

bool Machine::HasCurrent() { return !g_machines.empty(); }

void Machine::InstallBios() {
  for (auto& v : vectors_) v = DummyInterrupt;
  vectors_[0x08] = BiosTimerInterrupt;
  // The BIOS data area: 80x25 colour text, keyboard buffer empty.
  uint8_t* bda = memory_.data() + 0x400;
  bda[0x1A] = 0x1E;  // keyboard buffer head and tail at 0040:001Eh
  bda[0x1C] = 0x1E;
  bda[0x80] = 0x1E;  // buffer start and end
  bda[0x82] = 0x3E;
  bda[0x13] = uint8_t(640 & 0xFF);  // memory size in KB
  bda[0x14] = uint8_t(640 >> 8);
}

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
  if (tail.size() > kCommandTailBytes) tail.resize(kCommandTailBytes);
  uint8_t* psp = memory_.data() + uint32_t(kPspSegment) * 16;
  psp[0x80] = uint8_t(tail.size());
  for (size_t i = 0; i < tail.size(); ++i) psp[0x81 + i] = uint8_t(tail[i]);
  psp[0x81 + tail.size()] = 0x0D;
}

void Machine::MapPorts(uint16_t first, uint16_t last, PortRead read, PortWrite write) {
  port_devices_.push_back(PortDevice{std::move(read), std::move(write), {}});
  uint8_t index = uint8_t(port_devices_.size() - 1);
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = index;
}

uint8_t Machine::In(uint16_t port) {
  uint8_t index = port_map_[port];
  uint8_t value = index && port_devices_[index].read ? port_devices_[index].read(port) : 0xFF;
  if (tracing()) TraceLine("in", Hex(port, 3) + " " + Hex(value, 2));
  AdvanceTo(now_ns() + 1000);
  return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
  if (tracing()) TraceLine("out", Hex(port, 3) + " " + Hex(value, 2));
  uint8_t index = port_map_[port];
  if (index && port_devices_[index].write) port_devices_[index].write(port, value);
  AdvanceTo(now_ns() + 1000);
}

void Machine::MapPortSpan(uint16_t port, PortWriteSpan write_span) {
  if (uint8_t index = port_map_[port]) port_devices_[index].write_span = std::move(write_span);
}

void Machine::OutString(uint16_t port, const uint8_t* data, size_t count) {
  if (tracing()) TraceLine("outs", Hex(port, 3) + " " + std::to_string(count));
  const PortDevice& device = port_devices_[port_map_[port]];
  size_t i = 0;
  while (i < count) {
    // Each byte costs 1 us. Byte j of a run goes out at now + j us, and
    // the events due by now + (j + 1) us run after it; the bytes up to the
    // first that reaches the next event (or the time bound) so go out as
    // one span with nothing in between.
    size_t run = 1;
    if (device.write_span) {
      uint64_t horizon = std::min(scheduler.NextDue().value_or(UINT64_MAX), options_.time_limit_ns);
      uint64_t now = now_ns();
      uint64_t before = horizon > now ? (horizon - now - 1) / 1000 : 0;
      run = size_t(std::min<uint64_t>(count - i, before + 1));
      device.write_span(port, data + i, run);
    } else if (device.write) {
      device.write(port, data[i]);
    }
    AdvanceTo(now_ns() + run * 1000);
    i += run;
  }
}

void Machine::SetInterruptFlag(bool on) {
  interrupt_flag_ = on;
  if (on) DeliverInterrupts();
}

void Machine::CallInterruptHandler(hw::InterruptHandler handler) {
  bool saved = interrupt_flag_;
  interrupt_flag_ = false;
  handler();
  interrupt_flag_ = saved;
}

void Machine::DeliverInterrupts() {
  while (interrupt_flag_) {
    auto irq = pic.Pending();
    if (!irq) return;
    pic.Acknowledge(*irq);
    if (tracing()) TraceLine("irq", std::to_string(*irq));
    hw::InterruptHandler handler = vectors_[uint8_t(pic.vector_base() + *irq)];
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

void Machine::AdvanceTo(uint64_t target_ns) {
  const uint64_t limit = options_.time_limit_ns;
  for (;;) {
    auto due = scheduler.NextDue();
    if (!due || *due > target_ns) break;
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

int Machine::sound_vector() const {
  if (options_.sb_irq < 8) return 0x08 + options_.sb_irq;
  return -1;
}

std::vector<std::string> Machine::EndCheck() const {
  std::vector<std::string> lines;
  auto check_vector = [&](int n, const char* what) {
    if (vectors_[n] != power_on_vectors_[n])
      lines.push_back("interrupt vector " + Hex(uint32_t(n), 2) + " (" + what + ") not restored");
  };
  check_vector(0x08, "timer");
  check_vector(0x09, "keyboard");
  if (int v = sound_vector(); v >= 0) {
    check_vector(v, "sound card");
    // The card's line must be masked again if it was when the PC had
    // started (its drivers included); a card put on a line the PC itself
    // keeps unmasked (the timer's, the keyboard's, the mouse's) leaves that
    // line as the PC has it.
    const uint8_t bit = uint8_t(1u << options_.sb_irq);
    if ((power_on_mask_ & bit) && !(pic.imr() & bit))
      lines.push_back("IRQ " + std::to_string(options_.sb_irq) + " (sound card) left unmasked");
  }
  if (pit.mode() != 2 || pit.divisor_register() != 0xFFFF)
    lines.push_back("timer channel 0 in mode " + std::to_string(pit.mode()) + " with divisor " +
                    std::to_string(pit.divisor()) + ", not mode 2 with divisor 65535");
  for (const auto& check : end_checks_) check(lines);
  return lines;
}

namespace {

void BiosTimerInterrupt() {
  Machine& m = Machine::Current();
  uint8_t* bda = m.memory() + 0x400;
  uint32_t ticks = uint32_t(bda[0x6C]) | uint32_t(bda[0x6D]) << 8 | uint32_t(bda[0x6E]) << 16 |
                   uint32_t(bda[0x6F]) << 24;
  if (++ticks >= 0x1800B0) {  // 24 hours
    ticks = 0;
    bda[0x70] = 1;
  }
  for (int i = 0; i < 4; ++i) bda[0x6C + i] = uint8_t(ticks >> (8 * i));
  m.CallInterruptHandler(m.vector(0x1C));
  m.Out(0x20, 0x20);
}

}  // namespace

}  // namespace machine
