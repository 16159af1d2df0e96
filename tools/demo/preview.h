// Previews of the screens the data set is seen on, drawn the way the
// program draws them, so that a page or a picture can be judged without
// running the program: the menu with its bar, each help page over
// help.pcx, the high-score table over terminal.pcx, the saved games over
// resume1.pcx.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace demo {

// Name (menu, help1 .. help13, scores, saved) -> the screen. `files` is the
// output of BuildDataSet from `sources`.
std::map<std::string, Canvas> PreviewScreens(const std::filesystem::path& sources, const Fonts& fonts,
                                             const std::map<std::string, std::vector<uint8_t>>& files);

}  // namespace demo
