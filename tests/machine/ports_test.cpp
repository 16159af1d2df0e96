// The table of the PC's device ports, which the program, the host and the
// setup tool place a sound card by, is exactly what a machine decodes.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(DevicePorts, TheListIsWhatAMachineDecodesWithTheCardBesideIt) {
  test::ScratchDir dir;
  machine::Options options;
  options.sb_port = 0x240;
  auto m = test::FreshMachine(dir.path(), {}, options);
  for (uint32_t port = 0; port <= 0xFFFF; ++port) {
    bool card = port >= 0x240 && port < 0x240u + machine::kSoundBlasterPorts;
    bool device = machine::DeviceInPorts(uint16_t(port), uint16_t(port)) != nullptr;
    ASSERT_EQ(m->port_decoded(uint16_t(port)), card || device) << std::hex << port;
    ASSERT_FALSE(card && device) << std::hex << port;
  }
}

}  // namespace
