// The help pages, from their sources in demo/help/ to the entries the help
// screen reads.
//
// A source is the page in the screen's own markup, one command per line
// (first character: '-' text, '*' frames file, '^' placed picture, '#'
// colour offset, '!' comment), with one addition: "{XX}", two hex digits,
// stands for the byte XXh, so that the colour-code bytes C8h..CEh can be
// written in plain text ("{{" is a single '{'). The entry ends every line,
// the last one included, with one line feed, as the screen drops the last
// character of each line it reads.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sprites.h"

namespace demo {

// What the checks need to know of the bank the pages come from.
struct HelpBank {
  // The frames of a frames file of the bank, or nullopt when it has none of
  // that name.
  std::function<std::optional<std::vector<Sprite>>(const std::string& name)> frames;
  // The width and height of a picture of the bank, or nullopt.
  std::function<std::optional<std::pair<int, int>>(const std::string& name)> picture_size;
};

// Turns a source into the entry's bytes and checks the page as the screen
// will read it: at most 30 lines of at most 80 characters, a known command
// on every line, every frames file and picture it names in the bank, text
// inside the text area (x 3..319, rows up to 198) with a frame for every
// character, placed pictures inside the text area and clear of the text
// and the page arrows. `frames` is the frames file
// the page starts with. Throws std::runtime_error naming the source and
// line of the first fault.
std::vector<uint8_t> CompileHelpPage(const std::string& source_name, const std::string& source,
                                     const HelpBank& bank, std::string& frames);

}  // namespace demo
