// Replays every file of the corpus directories (or files) given on the
// command line through LLVMFuzzerTestOneInput, so the checked-in corpus runs
// in every build, sanitizers on, without libFuzzer.
//
// A target that runs its inputs on a kept machine (machine_target.h) also
// takes --fresh-check: each input runs on the kept machine, reset, and then
// on a new machine, and the two runs must leave the same memory, video
// memory, palette, time, vectors, device state, standard error and end
// check; and the kept machine reset after the input must be in the state of
// a new machine in all of these. Each input where they differ is named and
// the replay fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef VORNE_FUZZ_MACHINE
#include "machine_target.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool fresh_check = false;
int differing = 0;

#ifdef VORNE_FUZZ_MACHINE
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(const T& v) { Add(&v, sizeof v); }
  void Text(const std::string& s) { Value(s.size()); Add(s.data(), s.size()); }
};

// What a run leaves on the current machine, as one number per part.
std::vector<uint64_t> MachineState() {
  machine::Machine& m = machine::Machine::Current();
  std::vector<uint64_t> parts;
  Digest d;
  d.Add(m.memory(), machine::Machine::kMemorySizeWithGuard);
  parts.push_back(d.h);
  d = {};
  std::vector<uint8_t> video(machine::Vga::kVideoMemorySize);
  m.vga->ReadVideo(0, video.data(), uint32_t(video.size()));
  d.Add(video.data(), video.size());
  parts.push_back(d.h);
  d = {};
  d.Add(m.vga->dac().data(), m.vga->dac().size());
  d.Value(m.vga->mode());
  d.Value(m.vga->bank());
  d.Value(m.vga->start_register());
  d.Value(m.vga->dac_mask());
  parts.push_back(d.h);
  d = {};
  d.Value(m.now_ns());
  d.Value(m.scheduler.NextDue().value_or(0));
  d.Value(m.interrupt_flag());
  d.Value(m.pic.imr());
  parts.push_back(d.h);
  d = {};
  for (int n = 0; n < 256; ++n) d.Value(m.vector(uint8_t(n)));
  parts.push_back(d.h);
  d = {};
  d.Value(m.pit.mode());
  d.Value(m.pit.divisor());
  d.Value(m.pit.ticks());
  d.Value(m.pit.next_tick_ns().value_or(0));
  d.Value(m.pic.irr());
  d.Value(m.pic.isr());
  d.Value(m.pic.vector_base());
  d.Value(m.keyboard.output_full());
  d.Value(m.keyboard.bytes_waiting());
  d.Value(m.keyboard.bytes_sent());
  d.Value(m.mouse.x());
  d.Value(m.mouse.y());
  d.Value(m.mouse.buttons());
  d.Value(m.mouse.mask());
  d.Value(m.mouse.handler());
  d.Value(m.dma->channel1_masked());
  d.Value(m.dma->mode());
  d.Value(m.dma->physical_address());
  d.Value(m.dma->current_count());
  if (m.sound_blaster) {
    d.Value(m.sound_blaster->speaker_on());
    d.Value(m.sound_blaster->time_constant());
    d.Value(m.sound_blaster->blocks_finished());
    d.Value(m.sound_blaster->bytes_played());
    d.Value(m.sound_blaster->output_pending());
  }
  d.Value(m.game_port.reads());
  d.Value(m.game_port.writes());
  d.Value(m.heap.TotalFree());
  d.Value(m.heap.blocks().size());
  parts.push_back(d.h);
  d = {};
  d.Text(m.standard_error());
  for (const auto& line : m.EndCheck()) d.Text(line);
  parts.push_back(d.h);
  return parts;
}
#endif

#ifdef VORNE_FUZZ_MACHINE
const char* const kParts[] = {"memory", "video memory", "video registers", "time and interrupts",
                              "vectors", "devices", "standard error and end check"};
#endif

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
#ifdef VORNE_FUZZ_MACHINE
  if (fresh_check) {
    fuzz::MachineTarget& target = fuzz::Target();
    target.fresh_machines = false;
    LLVMFuzzerTestOneInput(data, bytes.size());
    const std::vector<uint64_t> kept = MachineState();
    // The kept machine reset after this input against a new one, before
    // either runs anything.
    target.fresh.reset();
    target.kept->Reset();
    const std::vector<uint64_t> reset = MachineState();
    target.fresh = std::make_unique<machine::Machine>(*target.options);
    const std::vector<uint64_t> made = MachineState();
    target.fresh_machines = true;
    LLVMFuzzerTestOneInput(data, bytes.size());
    const std::vector<uint64_t> fresh = MachineState();
    target.fresh_machines = false;
    target.fresh.reset();
    for (size_t i = 0; i < kept.size(); ++i) {
      if (reset[i] != made[i]) {
        std::fprintf(stderr, "%s: after it, the reset machine differs from a new machine in its %s\n", file.c_str(),
                     kParts[i]);
        ++differing;
      }
      if (kept[i] != fresh[i]) {
        std::fprintf(stderr, "%s: run on the reset machine, it leaves another %s than on a new machine\n",
                     file.c_str(), kParts[i]);
        ++differing;
      }
    }
    return;
  }
#endif
  LLVMFuzzerTestOneInput(data, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fresh-check") == 0) {
#ifdef VORNE_FUZZ_MACHINE
      fresh_check = true;
      continue;
#else
      std::fprintf(stderr, "--fresh-check: this target runs on no machine\n");
      return 2;
#endif
    }
    std::filesystem::path p(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      // One order on every file system: the kept machine's runs follow each
      // other the same way every time.
      std::sort(files.begin(), files.end());
    } else if (std::filesystem::exists(p)) {
      files.push_back(p);
    }
    for (const auto& f : files) {
      Replay(f);
      ++count;
    }
  }
  std::printf("replayed %d inputs%s\n", count, fresh_check ? ", each on the reset machine and on a new one" : "");
  return differing == 0 ? 0 : 1;
}
