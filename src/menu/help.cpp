#include "menu/menu.h"

namespace menu {

void HelpScreen() {}

}  // namespace menu
