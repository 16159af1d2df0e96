#include "menu/menu.h"

namespace menu {

void AdvertScreen() {}

}  // namespace menu
