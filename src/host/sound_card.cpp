#include <cstddef>
#include <cstring>

#include "formats/records.h"
#include "hardware/device_ports.h"
#include "host/host.h"
#include "machine/dos_files.h"

namespace host {

void PlaceSoundCard(HostOptions& options) {
  if (!options.machine.sound_blaster || (options.sb_port_given && options.sb_irq_given)) return;
  // The file is found as the program will find it: by the DOS model over the
  // same directories, so a player's copy hides the installed one.
  machine::DosFiles dos;
  dos.SetDirectory(options.machine.dir);
  dos.SetDataDirectory(options.machine.data_dir);
  uint16_t error = 0;
  auto handle = dos.Open("VORNE.CFG", 0, error);
  if (!handle) return;
  formats::SettingsRecord record{};
  const uint16_t got = dos.Read(*handle, &record, uint16_t(sizeof record), error);
  dos.Close(*handle, error);
  // A short file gives the program the bytes it has; a field it does not
  // reach is no place, and the card keeps its default there.
  constexpr size_t kPortEnd = offsetof(formats::SettingsRecord, SbPort) + sizeof record.SbPort;
  constexpr size_t kIrqEnd = offsetof(formats::SettingsRecord, SbIrq) + sizeof record.SbIrq;
  const uint16_t port = record.SbPort;
  const uint8_t irq = record.SbIrq;
  if (!options.sb_port_given && got >= kPortEnd && hw::SoundBlasterPortsClear(port)) options.machine.sb_port = port;
  if (!options.sb_irq_given && got >= kIrqEnd && hw::SoundBlasterIrqServed(irq)) options.machine.sb_irq = irq;
}

std::string SoundCardText(const machine::Options& options) {
  if (!options.sound_blaster) return "none";
  return machine::Hex(options.sb_port, 3) + "h, IRQ " + std::to_string(options.sb_irq) + ", DMA " +
         std::to_string(options.sb_dma);
}

}  // namespace host
