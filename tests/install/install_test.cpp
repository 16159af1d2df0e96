// The install target into a scratch prefix, and the installed program run
// from there on the player's directory over the installed data.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "formats/records.h"
#include "install/install.h"
#include "host/files.h"
#include "support/dataset.h"
#include "support/support.h"
#include "vorne_version.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

// `cmake --install` of this build into `prefix`; the installed data
// directory, with the tests' own data set where the build made none; empty
// when the install fails.
fs::path InstallInto(const test::ScratchDir& prefix) {
  auto install = test::RunExecutable("/usr/bin/env", {"cmake", "--install", VORNE_BINARY_DIR, "--prefix",
                                                      prefix.path().string()}, 120);
  EXPECT_EQ(install.exit_code, 0) << install.out << install.err;
  if (install.exit_code != 0) return {};
  fs::path data = prefix / "share/vorne-menu";
  if (!fs::exists(data / "VORNE.-0")) {
    fs::create_directories(data);
    test::MinimalDataSet().Install(data);
  }
  return data;
}

TEST(Install, TheInstalledProgramReadsTheDataReadOnlyAndWritesOnlyThePlayersDirectory) {
  test::ScratchDir prefix;
  auto install = test::RunExecutable("/usr/bin/env", {"cmake", "--install", VORNE_BINARY_DIR, "--prefix",
                                                      prefix.path().string()}, 120);
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  for (const char* file : {"bin/vorne-menu", "bin/vorne-bank", "bin/vorne-setup", "bin/vorne-play",
                           "share/applications/vorne-menu.desktop",
                           "share/icons/hicolor/scalable/apps/vorne-menu.svg", "share/man/man6/vorne-menu.6",
                           "share/doc/vorne-menu/README.md"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  std::string desktop;
  {
    std::ifstream in(prefix / "share/applications/vorne-menu.desktop");
    desktop.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(desktop.find("\nCategories=Game;"), std::string::npos) << desktop;
  // The menu entry plays: it starts the player's launcher, not the bare menu.
  EXPECT_NE(desktop.find("\nExec=vorne-play\n"), std::string::npos) << desktop;
  // What the installed README points to is installed beside it: the
  // launcher's contract, the example launcher, the screenshots.
  const fs::path doc = prefix / "share/doc/vorne-menu";
  std::string readme;
  {
    std::ifstream in(doc / "README.md");
    readme.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> targets = {"docs/launcher.md", "docs/vorne-setup.md", "examples/launcher.sh"};
  for (size_t at = readme.find("]("); at != std::string::npos; at = readme.find("](", at + 2))
    targets.push_back(readme.substr(at + 2, readme.find(')', at) - at - 2));
  EXPECT_GT(targets.size(), 10u);
  for (const std::string& target : targets) EXPECT_TRUE(fs::is_regular_file(doc / target)) << target;

  // The data set the build made is installed as data files are (0644; the
  // program opens it read-only and the checks below see it never written);
  // without one yet, the tests' own takes its place.
  fs::path data = prefix / "share/vorne-menu";
  if (!fs::exists(data / "VORNE.-0")) {
    fs::create_directories(data);
    test::MinimalDataSet().Install(data);
  }
  for (const auto& entry : fs::directory_iterator(data)) {
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << entry.path();
  }
  auto installed = Contents(data);

  test::ScratchDir home;
  fs::path player = home / "data/vorne-menu";
  auto run = test::RunExecutable("/usr/bin/env", {"HOME=" + home.path().string(),
                                                  "XDG_DATA_HOME=" + (home / "data").string(),
                                                  (prefix / "bin/vorne-menu").string(), "--headless",
                                                  "--max-seconds", "3", "--", "-RUN"},
                                 60, home.path());
  // The program got past its loads to the menu and ran to the bound.
  EXPECT_EQ(run.exit_code, 124) << run.out << run.err;
  EXPECT_TRUE(test::EndCheckLines(run.err).empty()) << run.err;
  // The player's directory was made and given the player's files.
  ASSERT_TRUE(fs::is_directory(player));
  auto seeded = Contents(player);
  EXPECT_EQ(seeded["VORNE.CFG"], installed["VORNE.CFG"]);
  EXPECT_EQ(seeded["VORNE.TOP"], installed["VORNE.TOP"]);
  EXPECT_FALSE(seeded.count("VORNE.-0"));
  EXPECT_EQ(Contents(data), installed);
  // Nothing was written in the working directory either.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(home.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"data"});

  // vorne-setup, installed beside it, works on the same files: it reads
  // and writes the player's VORNE.CFG and leaves the installed one alone.
  auto setup = [&](std::vector<std::string> args) {
    std::vector<std::string> command = {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                        (prefix / "bin/vorne-setup").string()};
    command.insert(command.end(), args.begin(), args.end());
    return test::RunExecutable("/usr/bin/env", command, 60, home.path());
  };
  auto set = setup({"set", "music-off=yes"});
  EXPECT_EQ(set.exit_code, 0) << set.out << set.err;
  auto show = setup({"show"});
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_NE(show.out.find((player / "VORNE.CFG").string()), std::string::npos) << show.out;
  EXPECT_NE(Contents(player)["VORNE.CFG"], installed["VORNE.CFG"]);
  EXPECT_EQ(Contents(data), installed);
  names.clear();
  for (const auto& entry : fs::directory_iterator(home.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"data"});

  // The menu entry's launcher finds the menu installed beside it and hands
  // it its options: the run bound ends both with 124.
  auto play = test::RunExecutable("/usr/bin/env", {"-i", "HOME=" + home.path().string(),
                                                   "XDG_DATA_HOME=" + (home / "data").string(),
                                                   (prefix / "bin/vorne-play").string(), "--headless",
                                                   "--max-seconds", "2"},
                                  60, home.path());
  EXPECT_EQ(play.exit_code, 124) << play.out << play.err;
  EXPECT_NE(play.err.find("the run reached its bound of 2 virtual seconds"), std::string::npos) << play.err;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every installed program has its manual page, naming the paths of this
// install (filled in when it was installed, not the build's), its bash
// completion, and --version with the project's version; the icons are the
// sizes their folders say, and the licence is installed as the copyright
// file beside the AppStream metadata's.
TEST(Install, TheProgramLoadsItsWindowHostOnlyForAWindowFromBesideItOrItsLibraryFolder) {
  // The window host is a module the program loads when it opens a window,
  // found from the program's own path: beside it in the build tree, in
  // LIBDIR/vorne-menu installed. A headless run loads no SDL at all; without
  // a display, a window run gets as far as the module saying so.
  test::ScratchDir prefix;
  const fs::path data = InstallInto(prefix);
  ASSERT_FALSE(data.empty());
  std::vector<fs::path> modules;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path()))
    if (entry.path().filename() == "vorne-menu-window.so") modules.push_back(entry.path());
#ifdef VORNE_HAVE_SDL
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].parent_path().filename(), "vorne-menu");
  EXPECT_EQ(fs::relative(modules[0], prefix.path()).string().rfind("lib", 0), 0u) << modules[0];  // LIBDIR/vorne-menu
#else
  EXPECT_TRUE(modules.empty());
#endif
  for (const fs::path& program : {fs::path(VORNE_MENU_PATH), prefix / "bin/vorne-menu"}) {
    SCOPED_TRACE(program.string());
    test::ScratchDir home;
    fs::copy(data, home / "data");
    auto headless = test::RunExecutable("/usr/bin/env", {"LD_DEBUG=libs", "HOME=" + home.path().string(),
                                                         program.string(), "--headless", "--dir", (home / "data").string(),
                                                         "--max-seconds", "2", "--", "-RUN"},
                                        60, home.path());
    EXPECT_EQ(headless.exit_code, 124) << headless.err;
    EXPECT_NE(headless.err.find("libstdc++"), std::string::npos) << headless.err;  // the loader's list is there
    EXPECT_EQ(headless.err.find("SDL"), std::string::npos) << headless.err;
    auto window = test::RunExecutable("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                                       "HOME=" + home.path().string(), program.string(),
                                                       "--dir", (home / "data").string(), "--no-audio",
                                                       "--max-seconds", "1", "--", "-RUN"},
                                      60, home.path());
    EXPECT_EQ(window.exit_code, 64) << window.err;
#ifdef VORNE_HAVE_SDL
    EXPECT_NE(window.err.find("no X11 or Wayland display"), std::string::npos) << window.err;
#else
    EXPECT_NE(window.err.find("this build has no window host"), std::string::npos) << window.err;
#endif
  }
}

TEST(Install, EveryProgramHasItsPageCompletionAndVersionAndTheIconsTheirSizes) {
  test::ScratchDir prefix;
  ASSERT_FALSE(InstallInto(prefix).empty());
  std::vector<std::string> programs;
  for (const auto& entry : fs::directory_iterator(prefix / "bin")) programs.push_back(entry.path().filename().string());
  std::sort(programs.begin(), programs.end());
  for (const char* program : {"vorne-bank", "vorne-menu", "vorne-mod2bank", "vorne-setup"})
    EXPECT_TRUE(std::binary_search(programs.begin(), programs.end(), program)) << program;
  const std::string data_dir = (prefix / "share/vorne-menu").string();
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const std::string page = ReadText(prefix / "share/man/man6" / (program + ".6"));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.find("PREFIX/"), std::string::npos);
    EXPECT_EQ(page.find('@'), std::string::npos);
    EXPECT_NE(page.find("\"vorne-menu " VORNE_VERSION "\""), std::string::npos);
    EXPECT_NE(page.find("SPDX-License-Identifier: MIT"), std::string::npos);
    const std::string completion = ReadText(prefix / "share/bash-completion/completions" / program);
    EXPECT_NE(completion.find("complete -F"), std::string::npos);
    EXPECT_NE(completion.find(" " + program + "\n"), std::string::npos);
    auto version = test::RunExecutable((prefix / "bin" / program).string(), {"--version"}, 60);
    EXPECT_EQ(version.exit_code, 0) << version.err;
    EXPECT_EQ(version.out, program + " " VORNE_VERSION "\n");
    auto help = test::RunExecutable((prefix / "bin" / program).string(), {"--help"}, 60);
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
  }
  const std::string menu_page = ReadText(prefix / "share/man/man6/vorne-menu.6");
  EXPECT_NE(menu_page.find(".I " + data_dir + "/\n"), std::string::npos) << menu_page;
  EXPECT_NE(menu_page.find(".I " + (prefix / "share/doc/vorne-menu/docs/launcher.md").string()), std::string::npos);
  EXPECT_NE(ReadText(prefix / "share/man/man6/vorne-setup.6").find(data_dir), std::string::npos);

  for (int size : {48, 64, 128, 256}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = ReadText(prefix / "share/icons/hicolor" / dir / "apps/vorne-menu.png");
    ASSERT_GE(png.size(), 24u) << dir;
    EXPECT_EQ(png.substr(1, 3), "PNG") << dir;
    auto be32 = [&](size_t at) {
      return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 | uint32_t(uint8_t(png[at + 2])) << 8 |
             uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), uint32_t(size)) << dir;
    EXPECT_EQ(be32(20), uint32_t(size)) << dir;
  }
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/vorne-menu.svg"));
  EXPECT_EQ(ReadText(prefix / "share/doc/vorne-menu/copyright"), ReadText(fs::path(VORNE_SOURCE_DIR) / "LICENSE"));
  const std::string metainfo = ReadText(prefix / "share/metainfo" / (VORNE_APPSTREAM_ID ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<id>" VORNE_APPSTREAM_ID "</id>"), std::string::npos) << metainfo;
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">vorne-menu.desktop</launchable>"), std::string::npos);
  EXPECT_NE(metainfo.find("version=\"" VORNE_VERSION "\""), std::string::npos);
}

// The AppStream metadata and the menu entry as installed pass their
// validators, when they are installed (scripts/install-deps test installs
// both).
TEST(Install, TheMetadataAndTheMenuEntryAreValid) {
  test::ScratchDir prefix;
  ASSERT_FALSE(InstallInto(prefix).empty());
  bool checked = false;
  if (test::RunExecutable("/bin/sh", {"-c", "command -v appstreamcli"}, 30).exit_code == 0) {
    auto validate = test::RunExecutable(
        "/usr/bin/env",
        {"appstreamcli", "validate", "--no-net",
         (prefix / "share/metainfo" / (VORNE_APPSTREAM_ID ".metainfo.xml")).string()},
        60);
    EXPECT_EQ(validate.exit_code, 0) << validate.out << validate.err;
    checked = true;
  }
  if (test::RunExecutable("/bin/sh", {"-c", "command -v desktop-file-validate"}, 30).exit_code == 0) {
    auto validate = test::RunExecutable(
        "/usr/bin/env", {"desktop-file-validate", (prefix / "share/applications/vorne-menu.desktop").string()}, 60);
    EXPECT_EQ(validate.exit_code, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, "");
    checked = true;
  }
  if (!checked) GTEST_SKIP() << "neither appstreamcli nor desktop-file-validate is installed";
}

TEST(Install, SetupOnAFreshInstallMakesThePlayersDirectoryAsTheMenuWould) {
  test::ScratchDir prefix;
  const fs::path data = InstallInto(prefix);
  ASSERT_FALSE(data.empty());
  test::ScratchDir home;
  // A usage error or a value the menu does not accept writes nothing, not
  // even the player's directory.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"no-such-command"}, {"set", "sound=sb32"}, {"set", "music-off=yes", "keys.jump=a"}, {"set"},
           {"show", "--xml"}, {"slots", "extra"}}) {
    args.insert(args.begin(), {"HOME=" + home.path().string(), "XDG_DATA_HOME=", (prefix / "bin/vorne-setup").string()});
    auto refused = test::RunExecutable("/usr/bin/env", args, 60, home.path());
    EXPECT_EQ(refused.exit_code, 2) << args.back() << refused.err;
    EXPECT_FALSE(fs::exists(home / ".local")) << args.back();
  }
  auto slots = test::RunExecutable("/usr/bin/env", {"HOME=" + home.path().string(), "XDG_DATA_HOME=",
                                                    (prefix / "bin/vorne-setup").string(), "slots"},
                                   60, home.path());
  EXPECT_EQ(slots.exit_code, 0) << slots.out << slots.err;
  // Without XDG_DATA_HOME, the player's directory is under HOME.
  fs::path player = home / ".local/share/vorne-menu";
  EXPECT_TRUE(fs::exists(player / "VORNE.CFG"));
  // No home at all: a clear error, nothing written.
  auto homeless = test::RunExecutable("/usr/bin/env", {"-u", "HOME", "-u", "XDG_DATA_HOME",
                                                       (prefix / "bin/vorne-setup").string(), "show"},
                                      60, home.path());
  EXPECT_EQ(homeless.exit_code, 1);
  EXPECT_NE(homeless.err.find("no home directory"), std::string::npos) << homeless.err;
}

TEST(Install, SeedingKeepsThePlayersOwnFilesAndCopiesOnlyThePlayersKinds) {
  test::ScratchDir data;
  test::ScratchDir player;
  data.Write("VORNE.CFG", "installed");
  data.Write("slot.2", "installed slot");
  data.Write("VORNE.-0", "bank");
  player.Write("vorne.cfg", "mine");
  ASSERT_FALSE(install::SeedPlayerDirectory(data.path(), player.path()));
  auto files = Contents(player.path());
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["vorne.cfg"], std::vector<uint8_t>({'m', 'i', 'n', 'e'}));  // not replaced
  EXPECT_EQ(files["slot.2"], data.Read("slot.2"));
  // The copy is the player's to change.
  struct stat st {};
  ASSERT_EQ(::stat((player / "slot.2").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);
}

// Each copy takes the installed file's name, so a file the player's game
// writes later under the program's own name replaces it instead of hiding
// behind an upper-case copy the program would go on reading.
TEST(Install, SeedingKeepsTheInstalledNames) {
  test::ScratchDir data;
  test::ScratchDir player;
  for (const char* name : {"VORNE.CFG", "vorne.top", "slot.1", "Slot.3", "SLOT.4"}) data.Write(name, name);
  ASSERT_FALSE(install::SeedPlayerDirectory(data.path(), player.path()));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(player.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"VORNE.CFG", "vorne.top", "slot.1", "Slot.3", "SLOT.4"}));
  // The player's game saves slot 1 again: one file of that name, the new one.
  player.Write("slot.1", "saved later");
  ASSERT_FALSE(install::SeedPlayerDirectory(data.path(), player.path()));
  EXPECT_EQ(player.Read("slot.1"), std::vector<uint8_t>({'s', 'a', 'v', 'e', 'd', ' ', 'l', 'a', 't', 'e', 'r'}));
  EXPECT_FALSE(player.Exists("SLOT.1"));
}

// The player's directory where the environment puts a file in its way: the
// message gives the reason, not only the path.
TEST(Install, APlayersDirectoryThatCannotBeMadeSaysWhy) {
  test::ScratchDir home;
  test::ScratchDir data;
  home.Write("not-a-dir", "x");
  home.Write("vorne-menu", "x");
  struct Case {
    std::string xdg_data_home;
    const char* reason;
  };
  const Case cases[] = {
      {(home / "not-a-dir").string(), "Not a directory"},      // XDG_DATA_HOME is a file
      {home.path().string(), "Not a directory"},                // .../vorne-menu is a file
  };
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string restore = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg_data_home);
    ::setenv("XDG_DATA_HOME", c.xdg_data_home.c_str(), 1);
    const install::PlayerFiles files = install::OpenPlayerDirectory(data.path());
    EXPECT_TRUE(files.player.empty());
    EXPECT_NE(files.error.find("cannot make the directory " + c.xdg_data_home + "/vorne-menu"), std::string::npos)
        << files.error;
    EXPECT_NE(files.error.find(c.reason), std::string::npos) << files.error;
  }
  if (saved) ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

// Installed under ~/.local, the data directory is the player's directory.
// It is then the player's, written as one directory: a saved game chosen
// writes VORNE.CFG there, the program's temporary and side files go again,
// and vorne-setup changes the settings.
TEST(Install, AnInstallUnderThePlayersOwnPrefixUsesTheOneDirectoryAsThePlayers) {
  test::ScratchDir home;
  auto install = test::RunExecutable("/usr/bin/env", {"cmake", "--install", VORNE_BINARY_DIR, "--prefix",
                                                      (home / ".local").string()}, 120);
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  const fs::path dir = home / ".local/share/vorne-menu";
  if (!fs::exists(dir / "VORNE.-0")) {
    fs::create_directories(dir);
    test::MinimalDataSet().Install(dir);
    for (const auto& entry : fs::directory_iterator(dir)) ::chmod(entry.path().c_str(), 0444);
  }
  // The player's saved game in slot 1, in place of any installed one.
  formats::SlotRecord slot = test::SavedGame("MINE", 7, 0);
  slot.Settings.Unused21[0] = 0xA5;
  const std::vector<uint8_t> slot_bytes = test::SlotBytes(slot);
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "SLOT.1") fs::remove(entry.path());
  }
  home.Write(".local/share/vorne-menu/slot.1", slot_bytes);
  home.Write("choose.txt", std::string("wait 3\ntap Down\nwait 0.3\ntap Enter\nwait 0.5\ntap Enter\nwait 0.5\n"));
  const std::string h = home.path().string();
  auto run = test::RunExecutable("/usr/bin/env", {"-i", "HOME=" + h, (home / ".local/bin/vorne-menu").string(),
                                                  "--headless", "--max-seconds", "60", "--input",
                                                  (home / "choose.txt").string(), "-RUN"},
                                 120, home.path());
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  const auto* settings = reinterpret_cast<const uint8_t*>(&slot.Settings);
  auto files = Contents(dir);
  EXPECT_EQ(files["VORNE.CFG"], std::vector<uint8_t>(settings, settings + sizeof slot.Settings));
  for (const char* left : {"VORNE.$$$", "VORNE.CF$", "VORNE.TO$"}) EXPECT_FALSE(files.count(left)) << left;
  // The banks stay as installed: only read.
  struct stat st {};
  ASSERT_EQ(::stat((dir / "VORNE.-0").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  auto set = test::RunExecutable("/usr/bin/env", {"-i", "HOME=" + h, (home / ".local/bin/vorne-setup").string(),
                                                  "set", "music-off=yes"},
                                 60, home.path());
  EXPECT_EQ(set.exit_code, 0) << set.out << set.err;
  EXPECT_EQ(Contents(dir)["VORNE.CFG"][3], 1);

  // A directory the player cannot write is refused with the reason.
  ::chmod(dir.c_str(), 0555);
  auto refused = test::RunExecutable("/usr/bin/env", {"-i", "HOME=" + h, (home / ".local/bin/vorne-menu").string(),
                                                      "--headless", "--max-seconds", "5", "-RUN"},
                                     60, home.path());
  ::chmod(dir.c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_EQ(refused.exit_code, 64) << refused.err;
    EXPECT_NE(refused.err.find("is also the player's directory, and cannot be written"), std::string::npos)
        << refused.err;
  }
}

}  // namespace

// The example launcher as a launcher author installs it, with the installed
// program on PATH and no --dir: the saved game the player chooses is resumed
// from the player's VORNE.CFG where the launcher's contract says it is, and
// item 6 ends the launcher with 0.
TEST(Install, TheExampleLauncherResumesFromThePlayersSettings) {
  test::ScratchDir prefix;
  const fs::path data = InstallInto(prefix);
  ASSERT_FALSE(data.empty());
  test::ScratchDir home;
  // The player's own saved game in slot 1, hiding any installed one.
  formats::SlotRecord slot = test::SavedGame("MINE", 9, 4);
  slot.Settings.Unused21[0] = 0x5A;
  const std::vector<uint8_t> slot_bytes = test::SlotBytes(slot);
  fs::create_directories(home / ".local/share/vorne-menu");
  home.Write(".local/share/vorne-menu/slot.1", slot_bytes);
  // Item 1, then slot 1; once resumed, Esc and Enter: item 6.
  home.Write("choose.txt", std::string("wait 3\ntap Down\nwait 0.3\ntap Enter\nwait 0.5\ntap Enter\nwait 0.5\n"));
  home.Write("leave.txt", std::string("wait 3\ntap Esc\nwait 0.3\ntap Enter\nwait 0.5\n"));
  const std::string h = home.path().string();
  auto run = test::RunExecutable(
      "/usr/bin/env",
      {"-i", "HOME=" + h, "PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin",
       "VORNE_MENU=vorne-menu --headless --max-seconds 60 --input \"$([ -e '" + h + "/resumed' ] && echo '" + h +
           "/leave.txt' || echo '" + h + "/choose.txt')\"",
       "VORNE_RESUME=cp \"${XDG_DATA_HOME:-$HOME/.local/share}/vorne-menu/VORNE.CFG\" '" + h + "/resumed'", "sh",
       (prefix / "share/doc/vorne-menu/examples/launcher.sh").string()},
      120, home.path());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const auto* settings = reinterpret_cast<const uint8_t*>(&slot.Settings);
  EXPECT_EQ(home.Read("resumed"), std::vector<uint8_t>(settings, settings + sizeof slot.Settings));
}

// A player's directory that can be entered and written but not listed looks
// empty: seeding it would copy the installed files over the player's own.
TEST(Install, SeedingReplacesNothingInADirectoryItCannotList) {
  test::ScratchDir data;
  test::ScratchDir player;
  data.Write("VORNE.CFG", "installed");
  data.Write("VORNE.TOP", "installed scores");
  player.Write("VORNE.CFG", "mine");
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    ASSERT_EQ(::chown(player.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((player / "VORNE.CFG").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(data.path().c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod(player.path().c_str(), 0300), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // From the directory both are in, so that the checkout's directories
    // above need not be open to the other user.
    if (::chdir(player.path().parent_path().c_str()) != 0) ::_exit(126);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(125);
    ::_exit(install::SeedPlayerDirectory(data.path().filename(), player.path().filename()) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(player.path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 125) GTEST_SKIP() << "cannot run as another user here";
  EXPECT_EQ(WEXITSTATUS(status), 1) << "seeding said it was done";
  EXPECT_EQ(Contents(player.path()), (std::map<std::string, std::vector<uint8_t>>{{"VORNE.CFG", {'m', 'i', 'n', 'e'}}}));
}

// Installed files that fold to one DOS name: the copy is the one the
// program itself would read from the data directory (the upper-case one),
// whatever order the directory lists them in.
TEST(Install, SeedingCopiesTheFileTheProgramWouldReadAmongNamesThatFoldTogether) {
  const std::vector<std::string> kinds = {"VORNE.CFG", "VORNE.TOP", "SLOT.1", "SLOT.2", "SLOT.3", "SLOT.4", "SLOT.5"};
  auto lower = [](std::string name) {
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
  };
  auto mixed = [&](std::string name) {
    name = lower(name);
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
  };
  for (bool upper_first : {true, false}) {
    SCOPED_TRACE(upper_first ? "upper-case names made first" : "upper-case names made last");
    test::ScratchDir data;
    test::ScratchDir player;
    for (const auto& kind : kinds) {
      if (upper_first) data.Write(kind, "upper");
      data.Write(lower(kind), "lower");
      data.Write(mixed(kind), "mixed");
      if (!upper_first) data.Write(kind, "upper");
    }
    ASSERT_FALSE(install::SeedPlayerDirectory(data.path(), player.path()));
    auto files = Contents(player.path());
    EXPECT_EQ(files.size(), kinds.size());
    for (const auto& kind : kinds) EXPECT_EQ(files[kind], std::vector<uint8_t>({'u', 'p', 'p', 'e', 'r'})) << kind;
  }
}
