#include "host/window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace host {

namespace {

using Entry = int (*)(const HostOptions&);

#ifdef VORNE_WINDOW_MODULE
// Beside the program (a build tree), else in its private library folder,
// relative to the folder the program is installed in.
std::filesystem::path FindModule() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path here = self.parent_path();
  for (const std::filesystem::path& candidate :
       {here / VORNE_WINDOW_MODULE, (here / VORNE_WINDOW_MODULE_DIR / VORNE_WINDOW_MODULE).lexically_normal()})
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  return {};
}

Entry LoadEntry(const char* name) {
  static void* module = nullptr;
  if (!module) {
    const std::filesystem::path path = FindModule();
    if (path.empty()) {
      std::cerr << "vorne-menu: the window host (" VORNE_WINDOW_MODULE ") is not installed beside the program\n";
      return nullptr;
    }
    // Loaded for good: the window's libraries stay until the process ends.
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = ::dlerror();
      std::cerr << "vorne-menu: cannot load the window host: " << (why ? why : path.string()) << "\n";
      return nullptr;
    }
  }
  return reinterpret_cast<Entry>(::dlsym(module, name));
}
#else
Entry LoadEntry(const char*) { return nullptr; }
#endif

int Call(const char* name, const HostOptions& options) {
  Entry entry = LoadEntry(name);
  return entry ? entry(options) : -1;
}

}  // namespace

int RunWindowModule(const HostOptions& options) { return Call("vorne_window_run", options); }
int ShowMessageWindowModule(const HostOptions& options) { return Call("vorne_window_message", options); }

}  // namespace host
