// Where the program's files live: an install's player directory over its
// data (see install/install.h), or one directory, --dir DIR or the working
// directory when the program is not run from an install.
#pragma once
#include <optional>
#include <string>

#include "host/host.h"
#include "install/install.h"

namespace host {

// Sets the DOS directories of `options` as above, making and seeding the
// player's directory where needed. Returns a message when that fails.
std::optional<std::string> SetUpFiles(HostOptions& options);

}  // namespace host
