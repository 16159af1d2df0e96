#include "machine/reset.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace machine {

// Copies of what the constructor left: each device as a whole (its
// references name the kept machine's own devices, which stay where they
// are, so the port map and the device list, which point at them, need no
// copy), and the large buffers apart, so that a reset copies into the
// buffers the machine already has instead of allocating new ones (with
// memcpy: under the address sanitizer a memmove is copied byte by byte).
struct ReusableMachine::PowerOn {
  std::vector<uint8_t> memory;
  std::vector<uint8_t> video_memory;
  std::optional<Scheduler> scheduler;
  std::optional<Pic> pic;
  std::optional<Pit> pit;
  std::optional<Heap> heap;
  std::optional<VideoBios> video;
  std::optional<KeyboardController> keyboard;
  std::optional<GamePort> game_port;
  std::optional<MouseDriver> mouse;
  std::optional<Vga> vga;  // its video memory moved to video_memory
  std::optional<Dma> dma;
  bool interrupt_flag = true;
  std::array<hw::InterruptHandler, 256> vectors{};
  std::array<hw::InterruptHandler, 256> power_on_vectors{};
  uint8_t power_on_mask = 0;
  std::string standard_error;
  std::function<void(std::string_view)> standard_error_sink;
};

namespace {

// The object at `at` becomes a copy of `from`, at the same address.
template <typename T>
void Restore(T& at, const T& from) {
  std::destroy_at(&at);
  std::construct_at(&at, from);
}

}  // namespace

ReusableMachine::ReusableMachine(Options options) {
  if (!options.trace_path.empty()) throw std::logic_error("a traced machine cannot be reset");
  machine_ = std::make_unique<Machine>(std::move(options));
  Machine& m = *machine_;
  power_on_ = std::make_unique<PowerOn>();
  PowerOn& p = *power_on_;
  p.memory.assign(m.memory_.get(), m.memory_.get() + Machine::kMemorySizeWithGuard);
  p.scheduler.emplace(m.scheduler);
  p.pic.emplace(m.pic);
  p.pit.emplace(m.pit);
  p.heap.emplace(m.heap);
  p.video.emplace(m.video);
  p.keyboard.emplace(m.keyboard);
  p.game_port.emplace(m.game_port);
  p.mouse.emplace(m.mouse);
  p.vga.emplace(*m.vga);
  p.video_memory = std::move(p.vga->memory_);
  p.vga->memory_.clear();
  p.dma.emplace(*m.dma);
  p.interrupt_flag = m.interrupt_flag_;
  p.vectors = m.vectors_;
  p.power_on_vectors = m.power_on_vectors_;
  p.power_on_mask = m.power_on_mask_;
  p.standard_error = m.standard_error_;
  p.standard_error_sink = m.standard_error_sink;
}

ReusableMachine::~ReusableMachine() = default;

Machine& ReusableMachine::Reset() {
  Machine& m = *machine_;
  const PowerOn& p = *power_on_;
  const Options& o = m.options_;

  // The DOS files: all closed, the directories the options name.
  m.dos.CloseAll();
  std::destroy_at(&m.dos);
  std::construct_at(&m.dos);
  m.dos.SetDirectory(o.dir);
  m.dos.SetDataDirectory(o.data_dir);

  // The card goes first and comes back last: it hooks the DMA controller.
  if (m.sound_blaster) std::destroy_at(m.sound_blaster.get());
  Restore(m.scheduler, *p.scheduler);
  Restore(m.pic, *p.pic);
  Restore(m.pit, *p.pit);
  Restore(m.heap, *p.heap);
  Restore(m.video, *p.video);
  Restore(m.keyboard, *p.keyboard);
  Restore(m.game_port, *p.game_port);
  Restore(m.mouse, *p.mouse);
  Restore(*m.dma, *p.dma);
  if (m.sound_blaster) std::construct_at(m.sound_blaster.get(), m.scheduler, m.pic, *m.dma, o.sb_port, o.sb_irq);

  Vga& vga = *m.vga;
  std::vector<uint8_t> video_memory = std::move(vga.memory_);
  Restore(vga, *p.vga);
  vga.memory_ = std::move(video_memory);
  std::memcpy(vga.memory_.data(), p.video_memory.data(), p.video_memory.size());

  std::memcpy(m.memory_.get(), p.memory.data(), p.memory.size());
  m.interrupt_flag_ = p.interrupt_flag;
  m.interrupt_depth_ = 0;
  m.vectors_ = p.vectors;
  m.power_on_vectors_ = p.power_on_vectors;
  m.power_on_mask_ = p.power_on_mask;
  m.standard_error_ = p.standard_error;
  m.standard_error_sink = p.standard_error_sink;
  return m;
}

}  // namespace machine
