// The window's settings kept between runs, so that a menu the launcher
// starts again comes back as the player left it:
// $XDG_CONFIG_HOME/vorne-menu/window.conf ($HOME/.config/... without it).
//
// Format notes: text, one `key = value` a line; blanks around either are
// ignored, as are empty lines and lines starting with #. Keys (each
// optional; the last line of a key counts):
//   fullscreen = yes | no      start full screen
//   scale      = 1..16 | fit   window size N x 320x240; fit: the largest that
//                              fits the desktop
//   smooth     = yes | no      yes: filtered to fill the window; no: whole
//                              multiples, sharp where a pixel is no whole block
//   sound      = on | off      the sound device
//   shot       = screen | window   F12 saves the 320 x 200 screen, or the
//                              picture as the window shows it (4:3)
// A line that is none of these is skipped with a warning naming its line;
// the others still count. The command line overrides the file; F11 and
// Alt+Enter write `fullscreen` back, keeping every other line as it was.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

// The file's largest size: far above any settings it may hold.
constexpr size_t kMaxWindowSettingsBytes = 64 * 1024;

struct WindowSettings {
  std::optional<bool> fullscreen;
  std::optional<int> scale;  // 0: fit
  std::optional<bool> smooth;
  std::optional<bool> sound;
  std::optional<bool> shot_as_shown;
};

// The file's path; empty when neither XDG_CONFIG_HOME nor HOME names an
// absolute directory.
std::filesystem::path WindowSettingsPath();

// Reads `text`; each bad line adds a warning "NAME line N: ...".
WindowSettings ParseWindowSettings(std::string_view text, std::string_view name, std::vector<std::string>& warnings);

// Puts the file's settings into `options` (which the command line then
// overrides); returns the warnings (a bad line, a file that cannot be read).
// No file is no warning.
std::vector<std::string> LoadWindowSettings(HostOptions& options);

// `text` with `key` set to `value`: its last line replaced, or a line
// added; every other line kept.
std::string SetWindowSetting(std::string_view text, std::string_view key, std::string_view value);

// Writes `key` = `value` into the file at `path`, whole, never through a
// link (a link of its name is refused); false with the reason in `error`.
bool StoreWindowSetting(const std::filesystem::path& path, std::string_view key, std::string_view value,
                        std::string& error);

}  // namespace host
