#include "host/host.h"

#include <iostream>

#include "files/directory_lock.h"
#include "host/files.h"
#include "host/message.h"
#include "host/window_settings.h"
#include "vorne_version.h"

namespace host {

namespace {
constexpr int kDirectoryLockWaitMs = 1000;
}  // namespace

#ifndef VORNE_HAVE_SDL
int RunWindow(const HostOptions&) { return -1; }
#endif

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  // A window's kept settings first, so the command line overrides them.
  std::vector<std::string> settings_warnings;
  if (HostOptions probe; !ParseOptions(args, probe) && !probe.headless && !probe.help && !probe.version)
    settings_warnings = LoadWindowSettings(options);
  if (auto error = ParseOptions(args, options)) {
    std::cerr << "vorne-menu: " << *error << "\n\n" << Usage();
    return kHostError;
  }
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "vorne-menu " VORNE_VERSION "\n";
    return 0;
  }
  if (auto warning = CommandLineWarning(options.machine)) std::cerr << "vorne-menu: warning: " << *warning << "\n";
  // The window sends the sound to the device as it is played and keeps
  // none of it: a WAV file asked for there would silently not be written.
  if (!options.headless && !options.wav_path.empty()) {
    std::cerr << "vorne-menu: --wav needs --headless\n";
    return kHostError;
  }
  if (options.message_given) return ShowMessage(options);
  if (auto error = SetUpFiles(options)) {
    std::cerr << "vorne-menu: " << *error << "\n";
    return kHostError;
  }
  PlaceSoundCard(options);
  if (options.stats) std::cerr << "vorne-menu: sound card " << SoundCardText(options.machine) << "\n";
  // One menu at a time on a directory: a second one (a double click, a
  // launcher started twice) would delete the temporary file the first is
  // reading. A moment's wait lets a vorne-setup that holds the lock finish.
  files::DirectoryLock lock;
  if (!lock.Take(options.machine.dir, kDirectoryLockWaitMs)) {
    std::cerr << "vorne-menu: another menu runs on " << options.machine.dir.string()
              << " (or vorne-setup is changing its settings); one menu at a time\n";
    return kHostError;
  }
  if (options.headless) return RunHeadless(options);
  for (const auto& warning : settings_warnings) std::cerr << "vorne-menu: warning: " << warning << "\n";
  int code = RunWindow(options);
  if (code < 0) {
    std::cerr << "vorne-menu: this build has no window host; run it with --headless\n";
    return kHostError;
  }
  return code;
}

}  // namespace host
