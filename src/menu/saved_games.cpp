#include "menu/menu.h"

namespace menu {

void SavedGamesScreen() {}

}  // namespace menu
