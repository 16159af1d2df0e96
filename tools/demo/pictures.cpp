#include "pictures.h"

#include <algorithm>
#include <array>

#include "sprites.h"

namespace demo {
namespace {

// A ridge line across the picture: midpoint displacement from the dice, so
// every build draws the same hills.
std::vector<int> Ridge(int width, int base_y, int roughness, uint32_t seed) {
  int size = 1;
  while (size < width) size *= 2;
  std::vector<int> h(size_t(size) + 1, 0);
  Dice dice(seed);
  h[0] = base_y + dice.Below(roughness + 1) - roughness / 2;
  h[size_t(size)] = base_y + dice.Below(roughness + 1) - roughness / 2;
  for (int step = size, spread = roughness; step > 1; step /= 2, spread = std::max(1, spread * 3 / 5)) {
    for (int x = 0; x < size; x += step) {
      const int mid = (h[size_t(x)] + h[size_t(x + step)]) / 2;
      h[size_t(x + step / 2)] = mid + dice.Below(2 * spread + 1) - spread;
    }
  }
  h.resize(size_t(width));
  return h;
}

// Vertical gradient of `count` colours from `first` over rows y0..y1.
void Gradient(Canvas& c, int x0, int y0, int x1, int y1, int first, int count) {
  for (int y = y0; y <= y1; ++y) {
    const int k = (y - y0) * count / std::max(1, y1 - y0 + 1);
    c.Fill(x0, y, x1, y, uint8_t(first + k));
  }
}

void Stars(Canvas& c, int y_max, int count, int first, int shades, uint32_t seed) {
  Dice dice(seed);
  for (int i = 0; i < count; ++i) {
    const int x = dice.Below(c.width()), y = dice.Below(y_max);
    const int shade = dice.Below(shades);
    c.Set(x, y, uint8_t(first + shade));
    if (shade == shades - 1 && dice.Below(3) == 0) {  // the brightest twinkle
      c.Set(x - 1, y, uint8_t(first + shades / 2));
      c.Set(x + 1, y, uint8_t(first + shades / 2));
      c.Set(x, y - 1, uint8_t(first + shades / 2));
      c.Set(x, y + 1, uint8_t(first + shades / 2));
    }
  }
}

// A raised frame: light on the top and left, dark on the bottom and right.
void Bevel(Canvas& c, int x0, int y0, int x1, int y1, uint8_t light, uint8_t mid, uint8_t dark) {
  c.Outline(x0, y0, x1, y1, mid);
  c.Fill(x0, y0, x1, y0, light);
  c.Fill(x0, y0, x0, y1, light);
  c.Fill(x0, y1, x1, y1, dark);
  c.Fill(x1, y0, x1, y1, dark);
}

// Row colours for lettering: the scaled glyph's rows spread over a ramp.
std::function<uint8_t(int)> RampRows(int first, int count, int rows) {
  return [=](int row) { return uint8_t(first + std::min(count - 1, row * count / std::max(1, rows))); };
}
std::function<uint8_t(int)> Flat(int colour) {
  return [=](int) { return uint8_t(colour); };
}

// The arrows of the advert and help screens are drawn in colour 255 at
// x 300..314, y 190..194: keep that corner dark so they show.
void ArrowCorner(Canvas& c, uint8_t dark) { c.Fill(296, 187, 318, 197, dark); }

}  // namespace

const std::vector<std::string>& MenuItemNames() {
  static const std::vector<std::string> names = {"NEW GAME",    "SAVED GAMES", "SET UP", "HIGH SCORES",
                                                 "HELP",        "OTHER GAMES", "QUIT"};
  return names;
}

BarRectangle MenuBar(int item) { return {115, 15 * item + 41, 235, 15 * item + 54}; }

// lumatix.pcx: a dusk landscape behind the menu panel.
//   0       panel ground (the bar is erased in colour 0)
//   1..7    shadow and panel bevel      8..15   stars
//   16..47  sky, top to horizon         48..63  sun, top to bottom
//   64..79  far mountains               80..95  near hills and ground
//   96..111 the bar's breathing shades  112..114 beacon lamps (blink)
//   115..117 the panel's glow frame (lit after every key)
//   120..135 title gold                 136..147 item names
//   148..155 ground grid                156..159 small print
Canvas MenuPicture(const Fonts& fonts) {
  Canvas c(320, 200, 0);
  c.SetColour(0, {3, 4, 14});
  c.SetColour(1, {0, 0, 0});
  c.SetColour(2, {30, 32, 54});
  c.SetColour(3, {16, 18, 38});
  c.SetColour(4, {6, 7, 20});
  c.SetColour(5, {10, 12, 28});
  c.Ramp(8, 8, {18, 18, 28}, {63, 63, 63});
  c.Ramp(16, 16, {1, 1, 8}, {20, 6, 28});
  c.Ramp(32, 16, {22, 7, 28}, {58, 28, 16});
  c.Ramp(48, 16, {63, 58, 24}, {60, 18, 10});
  c.Ramp(64, 16, {24, 10, 30}, {12, 5, 20});
  c.Ramp(80, 8, {8, 3, 16}, {3, 1, 8});
  c.Ramp(88, 8, {2, 1, 6}, {1, 0, 4});
  c.Ramp(96, 16, {14, 20, 44}, {48, 63, 63});
  c.SetColour(112, {47, 20, 0});
  c.SetColour(113, {40, 8, 0});
  c.SetColour(114, {18, 8, 0});
  c.SetColour(115, {52, 52, 63});
  c.SetColour(116, {36, 44, 32});
  c.SetColour(117, {24, 32, 24});
  c.Ramp(120, 16, {63, 63, 44}, {52, 20, 0});
  c.Ramp(136, 12, {63, 63, 63}, {34, 44, 63});
  c.Ramp(148, 8, {40, 8, 40}, {14, 2, 18});
  c.Ramp(156, 4, {44, 40, 56}, {26, 22, 40});
  c.SetColour(255, {63, 63, 63});

  // Sky, stars, and a banded sun setting on the left.
  Gradient(c, 0, 0, 319, 139, 16, 32);
  Stars(c, 90, 110, 8, 8, 7);
  const int sun_x = 62, sun_y = 118, sun_r = 34;
  for (int y = sun_y - sun_r; y <= sun_y + sun_r; ++y) {
    const int band = (y - (sun_y - sun_r)) * 16 / (2 * sun_r + 1);
    if (y > sun_y - 4 && (y - sun_y) % 6 < (y - sun_y) / 8 + 1) continue;  // the bands widen downwards
    for (int x = sun_x - sun_r; x <= sun_x + sun_r; ++x)
      if ((x - sun_x) * (x - sun_x) + (y - sun_y) * (y - sun_y) <= sun_r * sun_r) c.Set(x, y, uint8_t(48 + band));
  }
  // Far mountains, then near hills, then the ground with its grid.
  const auto far = Ridge(320, 118, 44, 11);
  for (int x = 0; x < 320; ++x)
    for (int y = far[size_t(x)]; y < 150; ++y) c.Set(x, y, uint8_t(64 + std::min(15, (y - far[size_t(x)]) / 2)));
  const auto near = Ridge(320, 142, 18, 23);
  for (int x = 0; x < 320; ++x)
    for (int y = near[size_t(x)]; y < 160; ++y) c.Set(x, y, uint8_t(80 + std::min(7, (y - near[size_t(x)]) / 2)));
  Gradient(c, 0, 160, 319, 199, 88, 8);
  for (int k = 0, y = 160; y < 200; ++k, y += 2 + k) c.Fill(0, y, 319, y, uint8_t(148 + std::min(7, 7 - k)));
  for (int x = -400; x <= 720; x += 40) c.Line(160 + (x - 160) / 8, 160, x, 199, 150);

  // Two masts with beacon lamps: the lamps blink with colours 112..114.
  for (int mast_x : {24, 296}) {
    const int top = near[size_t(mast_x)] - 34;
    c.Line(mast_x, top + 4, mast_x, near[size_t(mast_x)], 4);
    c.Line(mast_x - 4, near[size_t(mast_x)], mast_x, top + 10, 4);
    c.Line(mast_x + 4, near[size_t(mast_x)], mast_x, top + 10, 4);
    c.Disc(mast_x, top, 4, 114);
    c.Disc(mast_x, top, 2, 113);
    c.Disc(mast_x, top, 1, 112);
  }

  // The title, gold with a dark shadow.
  const std::string title = "VORNE";
  const int title_scale_x = 3, title_scale_y = 2;
  const int title_x = 160 - Canvas::TextWidth(title, title_scale_x) / 2 + 1;
  // Capitals fill rows 2..11 of the 8x16 font: rows 4..23 here, so the
  // title's ink runs from y 2 to 21, clear of the panel.
  c.Text(fonts.vga16, title_x + 2, 0, title, title_scale_x, title_scale_y, Flat(1));
  c.Text(fonts.vga16, title_x, -2, title, title_scale_x, title_scale_y, RampRows(120 - 4, 20, 24), 5);

  // The panel: its ground is colour 0, the colour the bar is erased in, so
  // the bar leaves no trace where it was. The glow frame around it lights
  // up after each key and is dark otherwise.
  c.Fill(109, 39, 247, 155, 1);  // shadow
  c.Fill(106, 36, 244, 152, 0);
  Bevel(c, 106, 36, 244, 152, 2, 3, 4);
  Bevel(c, 108, 38, 242, 150, 4, 5, 2);
  c.Outline(103, 33, 247, 155, 117);
  c.Outline(104, 34, 246, 154, 116);
  c.Outline(105, 35, 245, 153, 115);
  for (int item = 0; item < 7; ++item) {
    const BarRectangle bar = MenuBar(item);
    // Capital letters of the 8x16 font fill its rows 2..11, so this puts
    // them inside the bar with a free row above and below; a tail (Q) is
    // cut at the outline, which must stay colour 0.
    c.Clip(bar.x0 + 1, bar.y0 + 1, bar.x1 - 1, bar.y1 - 1);
    c.CentredText(fonts.vga16, (bar.x0 + bar.x1 + 1) / 2, bar.y0, MenuItemNames()[size_t(item)], 1, 1,
                  [](int row) { return uint8_t(136 + std::clamp(row - 2, 0, 11)); }, 4);
    c.NoClip();
  }

  // Small print along the bottom.
  c.CentredText(fonts.vga8, 160, 180, "ARROWS OR STICK TO MOVE", 1, 1, Flat(156), 1);
  c.CentredText(fonts.vga8, 160, 190, "ENTER, SPACE OR FIRE TO CHOOSE", 1, 1, Flat(157), 1);
  return c;
}

// gover.pcx: shown for an instant while a screen is built.
Canvas GameOverPicture(const Fonts& fonts) {
  Canvas c(320, 200, 0);
  c.SetColour(0, {0, 0, 0});
  c.Ramp(16, 16, {63, 20, 10}, {30, 0, 10});
  c.SetColour(1, {8, 0, 4});
  c.Ramp(32, 32, {0, 0, 0}, {16, 2, 8});
  c.SetColour(255, {63, 63, 63});
  for (int r = 90; r > 0; r -= 3) c.Disc(160, 100, r, uint8_t(32 + (90 - r) / 3));
  c.CentredText(fonts.vga16, 160, 84, "GAME OVER", 3, 2, RampRows(16, 16, 32), 1);
  return c;
}

// terminal.pcx: a screen in a console's casing, with room for five rows.
//   0        the screen's ground        1..7   casing greys
//   8..11    screen edge and scan lines 16..31 heading amber
//   64..79   the score glyphs' ink      80     their shadow
Canvas HighScorePicture(const Fonts& fonts) {
  Canvas c(320, 200, 0);
  c.SetColour(0, {1, 4, 2});
  c.Ramp(1, 7, {40, 40, 44}, {8, 8, 10});
  c.SetColour(8, {2, 8, 4});
  c.SetColour(9, {0, 2, 1});
  c.SetColour(10, {6, 20, 10});
  c.SetColour(11, {10, 34, 16});
  c.Ramp(16, 16, {63, 56, 20}, {50, 26, 0});
  c.Ramp(64, 16, {63, 63, 40}, {56, 24, 0});
  c.SetColour(80, {0, 1, 0});
  c.SetColour(255, {63, 63, 63});

  // Casing with rounded shoulders, then the glass.
  Gradient(c, 0, 0, 319, 199, 2, 6);
  Bevel(c, 4, 4, 315, 195, 1, 3, 7);
  c.Fill(14, 10, 305, 177, 7);
  c.Fill(16, 12, 303, 175, 0);
  for (int corner : {0, 1, 2, 3}) {
    const int cx = corner % 2 ? 303 : 16, cy = corner / 2 ? 175 : 12;
    for (int d = 0; d < 4; ++d) {
      c.Fill(corner % 2 ? cx - 3 + d : cx, cy + (corner / 2 ? -d : d), corner % 2 ? cx : cx + 3 - d,
             cy + (corner / 2 ? -d : d), 7);
    }
  }
  for (int y = 13; y < 175; y += 2) c.Fill(17, y, 302, y, 9);  // scan lines
  c.Outline(16, 12, 303, 175, 8);
  // Lamps and a grille on the casing.
  c.Disc(28, 187, 2, 11);
  for (int x = 200; x < 300; x += 6) c.Fill(x, 183, x + 2, 190, 6);
  c.Text(fonts.vga8, 40, 184, "VORNE-TERM 64", 1, 1, Flat(4));

  c.CentredText(fonts.vga16, 160, 14, "HALL OF FAME", 2, 2, RampRows(16, 16, 32), 9);
  c.Fill(40, 48, 280, 48, 10);
  c.Text(fonts.vga8, 40, 54, "NAME", 1, 1, Flat(11));
  c.Text(fonts.vga8, 160, 54, "SCORE", 1, 1, Flat(11));
  c.Text(fonts.vga8, 260, 54, "LEVEL", 1, 1, Flat(11));
  c.Fill(40, 164, 280, 164, 10);
  return c;
}

// resume1.pcx: the saved-games list. Rows are written opaque with the 8x8
// font (ink kFontInk on kFontPaper) and the cursor is drawn in 255 and
// erased in 0, so the list's ground is colour 0.
Canvas SavedGamesPicture(const Fonts& fonts) {
  Canvas c(320, 200, 0);
  c.SetColour(0, {2, 3, 10});
  c.SetColour(1, {0, 0, 0});
  c.Ramp(2, 6, {34, 36, 52}, {8, 9, 20});
  c.SetColour(kFontInk, {60, 60, 63});
  c.Ramp(16, 32, {4, 8, 20}, {14, 24, 40});
  c.Ramp(48, 16, {63, 60, 40}, {52, 34, 10});
  c.SetColour(64, {30, 40, 56});
  c.SetColour(255, {63, 58, 20});

  Gradient(c, 0, 0, 319, 199, 16, 32);
  // A shelf of drawers as a backdrop.
  for (int x = 8; x < 320; x += 52)
    for (int y = 142; y < 200; y += 22) {
      Bevel(c, x, y, x + 46, y + 18, 3, 5, 7);
      c.Fill(x + 19, y + 8, x + 27, y + 10, 2);  // the handle
    }
  c.CentredText(fonts.vga16, 160, 4, "SAVED GAMES", 2, 2, RampRows(48, 16, 32), 1);
  // The list: names from x 50, levels from x 250 (up to "99.99", to 289).
  c.Fill(26, 40, 298, 122, 1);
  c.Fill(24, 38, 296, 120, 0);
  Bevel(c, 24, 38, 296, 120, 2, 4, 6);
  c.Text(fonts.vga8, 50, 44, "NAME", 1, 1, Flat(64));
  c.Text(fonts.vga8, 250, 44, "LEVEL", 1, 1, Flat(64));
  c.Fill(44, 53, 290, 53, 5);
  c.CentredText(fonts.vga8, 160, 128, "ENTER OR FIRE: PLAY   ESC: BACK", 1, 1, Flat(64), 1);
  return c;
}

// help.pcx: a title band above and a thin frame around the text area
// (columns 1..319, rows 20..198), which the screen clears to colour 0.
//   0        text ground                1..4   frame
//   5..12    text with offset 245 (pale blue)
//   16..23   text (ivory)               26..33 text with offset 10 (yellow)
//   40..71   greys for placed pictures  72..95 their accents
//   101..108 text with offset 85 (green)
//   121..133 text with offsets 105 and 110 (orange)
//   136..167 the title band             241..248 text with offset 225 (red)
//   255      the page arrows
Canvas HelpPicture(const Fonts& fonts) {
  Canvas c(320, 200, 0);
  c.SetColour(0, {2, 2, 8});
  c.SetColour(1, {36, 38, 56});
  c.SetColour(2, {20, 22, 40});
  c.SetColour(3, {8, 8, 20});
  c.SetColour(4, {0, 0, 0});
  c.Ramp(kFramesInk, kFramesShades, {63, 63, 56}, {48, 46, 36});
  c.Ramp(kFramesInk + 10, kFramesShades, {63, 60, 20}, {56, 44, 4});
  c.Ramp(kFramesInk + 85, kFramesShades, {40, 63, 36}, {16, 46, 14});
  c.Ramp(kFramesInk + 105, 13, {63, 48, 24}, {58, 28, 4});
  c.Ramp((kFramesInk + 225) % 256, kFramesShades, {63, 36, 30}, {52, 10, 8});
  c.Ramp((kFramesInk + 245) % 256, kFramesShades, {44, 54, 63}, {24, 36, 60});
  c.Ramp(40, 32, {4, 4, 6}, {60, 60, 63});
  c.Ramp(72, 8, {63, 20, 16}, {30, 4, 4});
  c.Ramp(80, 8, {20, 56, 20}, {4, 24, 4});
  c.Ramp(88, 8, {24, 40, 63}, {4, 10, 36});
  c.Ramp(136, 32, {10, 10, 30}, {30, 18, 44});
  c.SetColour(255, {63, 63, 63});

  Gradient(c, 0, 0, 319, 19, 136, 32);
  c.Fill(0, 0, 0, 199, 2);
  c.Fill(0, 199, 319, 199, 2);
  c.Fill(0, 19, 319, 19, 1);
  c.Text(fonts.vga16, 4, 2, "VORNE", 1, 1, RampRows(kFramesInk + 10, kFramesShades, 16), 4);
  c.Text(fonts.vga8, 52, 7, "HELP", 1, 1, Flat(kFramesInk + 2), 4);
  c.Text(fonts.vga8, 172, 7, "PGUP PGDN   ESC", 1, 1, Flat(kFramesInk + 4), 4);
  return c;
}

namespace {

// A key cap: a bevelled box with its label centred.
void KeyCap(Canvas& c, const BitFont& font, int x0, int y0, int x1, int y1, std::string_view label, bool marked) {
  c.Fill(x0 + 1, y0 + 1, x1 + 1, y1 + 1, 41);
  c.Fill(x0, y0, x1, y1, 50);
  Bevel(c, x0, y0, x1, y1, 62, 54, 44);
  // The keys the menu answers to are labelled in the pages' yellow.
  c.CentredText(font, (x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2 - 4, label, 1, 1, Flat(marked ? kFramesInk + 10 : 70),
                42);
}

}  // namespace

// keys.pcx, placed on a help page: the keys the menu answers to.
Canvas KeysPicture(const Fonts& fonts) {
  // Each cap is at least 3 pixels wider than its label on either side.
  Canvas c(172, 62, 0);
  c.CopyPaletteFrom(HelpPicture(fonts));
  c.Fill(0, 0, 171, 61, 45);
  Bevel(c, 0, 0, 171, 61, 52, 47, 41);
  KeyCap(c, fonts.vga8, 4, 4, 33, 17, "ESC", true);
  KeyCap(c, fonts.vga8, 38, 4, 85, 17, "ENTER", true);
  KeyCap(c, fonts.vga8, 4, 42, 41, 57, "CTRL", true);
  KeyCap(c, fonts.vga8, 44, 42, 73, 57, "ALT", false);
  KeyCap(c, fonts.vga8, 76, 42, 105, 57, "SPC", true);
  // The arrow keys, labelled with arrow glyphs of the console font.
  KeyCap(c, fonts.vga8, 138, 26, 153, 39, "\x18", true);
  KeyCap(c, fonts.vga8, 122, 44, 137, 57, "\x1b", false);
  KeyCap(c, fonts.vga8, 138, 44, 153, 57, "\x19", true);
  KeyCap(c, fonts.vga8, 154, 44, 169, 57, "\x1a", false);
  return c;
}

// pad.pcx, placed on a help page: a gamepad with its stick and buttons.
Canvas GamepadPicture(const Fonts& fonts) {
  Canvas c(120, 60, 0);
  c.CopyPaletteFrom(HelpPicture(fonts));
  // Body: two grips and a bar between them.
  c.Disc(24, 32, 22, 47);
  c.Disc(95, 32, 22, 47);
  c.Fill(24, 12, 95, 50, 47);
  c.Disc(24, 31, 20, 52);
  c.Disc(95, 31, 20, 52);
  c.Fill(24, 13, 95, 49, 52);
  // The stick (cross) on the left, two fire buttons on the right.
  c.Fill(14, 28, 34, 34, 42);
  c.Fill(21, 21, 27, 41, 42);
  c.Fill(15, 29, 33, 33, 46);
  c.Fill(22, 22, 26, 40, 46);
  c.Disc(88, 36, 6, 76);
  c.Disc(88, 36, 4, 72);
  c.Disc(103, 25, 6, 92);
  c.Disc(103, 25, 4, 88);
  c.Text(fonts.vga8, 85, 45, "1", 1, 1, Flat(68));
  c.Text(fonts.vga8, 100, 34, "2", 1, 1, Flat(68));
  c.Fill(52, 30, 66, 33, 44);
  return c;
}

// advert.1 .. advert.5: full-screen posters for other games, each with its
// own palette; the page arrows are drawn over the corner in colour 255.
Canvas AdvertPicture(const Fonts& fonts, int number) {
  struct Poster {
    const char* title;
    const char* line1;
    const char* line2;
    Rgb sky_top, sky_bottom, land_top, land_bottom, title_top, title_bottom;
    int ridge_y, roughness;
    bool stars;
  };
  static const Poster kPosters[] = {
      {"STARHARBOUR", "TRADE AMONG THE RINGS", "OUT NEXT SPRING", {0, 0, 6}, {10, 4, 24}, {20, 14, 30}, {6, 4, 12},
       {50, 60, 63}, {16, 30, 60}, 170, 30, true},
      {"DEEP CURRENT", "A SUBMARINE ADVENTURE", "FOUR LEVELS OF OCEAN", {2, 20, 36}, {0, 4, 14}, {30, 26, 12},
       {10, 8, 4}, {40, 63, 60}, {0, 40, 46}, 176, 20, false},
      {"BRICK CITY", "BUILD IT, RUN IT, KEEP IT", "A GAME OF TOWNS", {40, 50, 63}, {60, 54, 40}, {20, 36, 12},
       {8, 18, 4}, {63, 40, 10}, {40, 10, 0}, 160, 24, false},
      {"SANDGLASS", "RACE THE DESERT SUN", "ONE PLAYER OR TWO", {63, 44, 12}, {60, 24, 8}, {50, 34, 14},
       {30, 16, 6}, {63, 63, 40}, {50, 24, 0}, 150, 40, false},
      {"NIGHT ORCHARD", "A PUZZLE IN THE GARDEN", "120 PUZZLES", {2, 2, 10}, {14, 6, 24}, {4, 16, 6}, {0, 6, 2},
       {50, 63, 30}, {10, 40, 10}, 158, 34, true},
  };
  const Poster& p = kPosters[(number - 1) % 5];
  Canvas c(320, 200, 0);
  c.SetColour(0, {0, 0, 0});
  c.Ramp(16, 64, p.sky_top, p.sky_bottom);
  c.Ramp(80, 32, p.land_top, p.land_bottom);
  c.Ramp(112, 16, p.title_top, p.title_bottom);
  c.Ramp(128, 8, {63, 63, 63}, {36, 36, 40});
  c.SetColour(1, {0, 0, 0});
  c.SetColour(255, {63, 63, 63});

  Gradient(c, 0, 0, 319, 199, 16, 64);
  if (p.stars) {
    c.Ramp(136, 8, {20, 20, 30}, {63, 63, 63});
    Stars(c, 150, 140, 136, 8, uint32_t(number * 31));
  }
  switch (number) {
    case 1:  // a ringed planet
      c.Ramp(144, 16, {50, 34, 20}, {20, 8, 6});
      c.Disc(236, 116, 36, 159);
      for (int r = 36; r > 0; r -= 3) {
        c.Disc(232 - (36 - r) / 3, 112 - (36 - r) / 3, r, uint8_t(159 - (36 - r) * 15 / 36));
      }
      // The ring, tilted: its far half passes behind the planet.
      for (int t = -64; t <= 64; ++t) {
        int half = 0;  // the ellipse's half height at t, 14 at the middle
        while ((half + 1) * (half + 1) * 64 * 64 <= 14 * 14 * (64 * 64 - t * t)) ++half;
        const int x = 236 + t, tilt = t / 6;
        if (t < -36 || t > 36) c.Set(x, 116 - half + tilt, 131);
        c.Set(x, 116 + half + tilt, 130), c.Set(x, 117 + half + tilt, 132);
      }
      break;
    case 2:  // waves and bubbles
      for (int y = 30; y < 160; y += 9)
        for (int x = 0; x < 320; ++x)
          if ((x + y * 3) % 32 < 14) c.Set(x, y + ((x / 8 + y) % 3), uint8_t(16 + (y * 64) / 200 - 6));
      c.Ramp(144, 4, {50, 63, 63}, {20, 40, 50});
      for (int i = 0; i < 18; ++i) c.Ring(40 + (i * 97) % 250, 150 - (i * 53) % 120, 2 + i % 4, uint8_t(144 + i % 4));
      break;
    case 3:  // a skyline
      c.Ramp(144, 8, {20, 20, 28}, {8, 8, 14});
      c.SetColour(152, {63, 56, 20});
      for (int x = 4, i = 0; x < 316; x += 26, ++i) {
        const int top = 70 + (i * 37) % 60;
        c.Fill(x, top, x + 20, 160, uint8_t(144 + i % 8));
        for (int wy = top + 6; wy < 154; wy += 9)
          for (int wx = x + 4; wx < x + 18; wx += 6)
            if ((wx * 7 + wy * 3 + i) % 5 < 2) c.Fill(wx, wy, wx + 2, wy + 3, 152);
      }
      break;
    case 4:  // a sun over dunes
      c.Ramp(144, 8, {63, 63, 50}, {63, 40, 16});
      for (int r = 40; r > 0; r -= 5) c.Disc(220, 128, r, uint8_t(152 - r / 5));
      break;
    default:  // trees under the moon
      c.Ramp(144, 4, {60, 60, 50}, {40, 40, 30});
      c.Disc(280, 104, 16, 144);
      // The crescent: the sky itself covers the rest of the disc.
      for (int y = 98 - 14; y <= 98 + 14; ++y)
        for (int x = 287 - 14; x <= 287 + 14; ++x)
          if ((x - 287) * (x - 287) + (y - 98) * (y - 98) <= 14 * 14 + 14) c.Set(x, y, uint8_t(16 + y * 64 / 200));
      c.Ramp(148, 8, {50, 10, 10}, {30, 0, 4});
      for (int i = 0; i < 7; ++i) {
        const int tx = 20 + i * 46, ty = 132 - (i % 3) * 8;
        c.Fill(tx - 2, ty, tx + 2, ty + 30, 110);
        c.Disc(tx, ty - 4, 16, uint8_t(84 + i % 4));
        for (int a = 0; a < 5; ++a) {  // the fruit
          c.Disc(tx - 10 + (a * 37 + i * 11) % 20, ty - 12 + (a * 23 + i * 7) % 14, 2, uint8_t(148 + a));
        }
      }
      break;
  }
  const auto land = Ridge(320, p.ridge_y, p.roughness, uint32_t(number * 101));
  for (int x = 0; x < 320; ++x)
    for (int y = std::max(0, land[size_t(x)]); y < 200; ++y)
      c.Set(x, y, uint8_t(80 + std::min(31, (y - land[size_t(x)]) / 2)));

  c.CentredText(fonts.vga16, 160, 12, p.title, 2, 3, RampRows(112, 16, 48), 1);
  c.CentredText(fonts.vga16, 160, 64, p.line1, 1, 1, RampRows(128, 8, 16), 1);
  c.Fill(40, 182, 200, 197, 1);
  c.Text(fonts.vga8, 46, 186, p.line2, 1, 1, Flat(128));
  ArrowCorner(c, 1);
  return c;
}

}  // namespace demo
