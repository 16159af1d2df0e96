// The data set's pictures, drawn here: the menu picture, the backgrounds of
// the screens, the adverts and the pictures the help pages place. Each is a
// canvas with its own palette; the builder stores them as PCX files.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"
#include "formats/help_page.h"
#include "psf.h"

namespace demo {

struct Fonts {
  BitFont vga8;     // 8x8: small print on the pictures, and font-d.fnt
  BitFont vga16;    // 8x16: titles, item names, the high-score glyphs
  BitFont fixed13;  // 8x13: the help pages' frames font
};

// The menu's seven item names, item 0 first, as the menu picture shows them.
const std::vector<std::string>& MenuItemNames();

// Where the menu draws the highlight bar of item i (0..6): an outline with
// both corners included.
struct BarRectangle {
  int x0, y0, x1, y1;
};
BarRectangle MenuBar(int item);

Canvas MenuPicture(const Fonts& fonts);       // lumatix.pcx
Canvas GameOverPicture(const Fonts& fonts);   // gover.pcx
Canvas HighScorePicture(const Fonts& fonts);  // terminal.pcx
Canvas SavedGamesPicture(const Fonts& fonts); // resume1.pcx
Canvas AdvertPicture(const Fonts& fonts, int number);  // advert.1 .. advert.5
Canvas HelpPicture(const Fonts& fonts);       // help.pcx
// Pictures the help pages place; drawn in help.pcx's palette.
Canvas KeysPicture(const Fonts& fonts);       // keys.pcx
Canvas GamepadPicture(const Fonts& fonts);    // pad.pcx

// What the colour codes C8h..CEh of a help page set the colour offset to;
// help.pcx holds a text colour ramp at kFramesInk (sprites.h) plus each.
inline constexpr const auto& kHelpColourOffsets = formats::kHelpColourOffsets;

}  // namespace demo
