#include "menu/menu.h"

namespace menu {

void HighScoreScreen() {}

void ClearGlyphTable() {}

}  // namespace menu
