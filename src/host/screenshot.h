// Screenshots of the displayed frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace machine {
class Machine;
}  // namespace machine

namespace host {

// Writes the displayed frame to `path`: a name ending in .raw gets the 64000
// palette indexes of the shown mode 13h screen followed by the 768 bytes of
// the DAC (6-bit values as the DAC holds them); any other name gets a PNG,
// 320 x 200 in mode 13h and 720 x 400 in text mode. In text mode a .raw
// screenshot holds the video memory the graphics mode would show (from the
// latched start address) and the DAC. Returns false with `error` set when
// the file cannot be written.
bool WriteScreenshot(const machine::Machine& machine, const std::filesystem::path& path, std::string& error);

}  // namespace host
