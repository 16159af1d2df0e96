/*
 * Looks a browser key name up by the table's dom_code member.
 */
#include "web/keys.h"

namespace web {

std::optional<SetOneKey> KeyByCode(std::string_view code) { return hw::PcKeyByName(&hw::PcKey::dom_code, code); }

}  // namespace web
