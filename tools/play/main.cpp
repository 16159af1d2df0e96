// vorne-play: the player's launcher, the one the desktop entry starts. It
// runs the menu in a loop on the launcher's contract (docs/launcher.md):
//
//   vorne-play [MENU OPTIONS...]    the options go to vorne-menu as they are
//
// 100 (left idle): the menu again. 6 (QUIT) and 255 without a stop's text
// (the window closed, Alt+Q): the end, quietly. 0 (NEW GAME) and 1 (a saved
// game): the game set in play.conf, then the menu again; without one, the
// window says so. 2 (SET UP): vorne-setup keys in a terminal, then the menu
// again. Any other end (a fatal stop, 203, 64, 124) ends vorne-play with
// the menu's code, its reason shown in the window where it is not already.
//
// Exit status: 0 the player quit; 64 play.conf is wrong or the menu cannot
// be started; otherwise the menu's own code of its stop; 128 + N after
// signal N.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "install/install.h"
#include "play.h"
#include "vorne_version.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 64;
constexpr size_t kKeptBytes = 64 * 1024;

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_signal = 0;

// A signal for vorne-play (the session ending, Ctrl+C) goes to what it
// runs, which ends through its own clean-up; vorne-play ends after it.
void Forward(int signal) {
  g_signal = signal;
  if (g_child > 0) ::kill(pid_t(g_child), signal);
}

struct Ran {
  int code = -1;           // the exit code, or 128 + the signal that ended it
  std::string out, err;    // the last of what it printed, when captured
  std::string exec_error;  // why it could not be started
};

void Keep(std::string& kept, const char* bytes, size_t n) {
  kept.append(bytes, n);
  if (kept.size() > kKeptBytes) kept.erase(0, kept.size() - kKeptBytes);
}

// Runs `argv` without a shell, with `env` added to this environment. With
// `capture` its output still reaches ours, and the last of it is kept.
Ran Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool capture) {
  Ran ran;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, exec_pipe[2] = {-1, -1};
  if (::pipe2(exec_pipe, O_CLOEXEC) != 0 ||
      (capture && (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0))) {
    ran.exec_error = std::strerror(errno);
    return ran;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment(env);
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (capture) {
      ::dup2(out_pipe[1], STDOUT_FILENO);
      ::dup2(err_pipe[1], STDERR_FILENO);
    }
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::execvpe(args[0], args.data(), envp.data());
    const int error = errno;
    (void)!::write(exec_pipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(exec_pipe[1]);
  if (capture) {
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
  }
  if (pid < 0) {
    ran.exec_error = std::strerror(errno);
    ::close(exec_pipe[0]);
    if (capture) {
      ::close(out_pipe[0]);
      ::close(err_pipe[0]);
    }
    return ran;
  }
  g_child = pid;
  if (g_signal) ::kill(pid, g_signal);
  int status = 0;
  bool ended = false;
  if (capture) {
    // Read until both pipes end, or until the program has ended and what it
    // wrote is read: a process it left behind may hold the pipes open.
    ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
      if (!ended) ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (::poll(fds, 2, ended ? 0 : 100) < 0 && errno != EINTR) break;
      bool read_any = false;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n < 0) continue;  // nothing yet, or a signal
        if (n == 0) {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open;
          continue;
        }
        read_any = true;
        (void)!::write(i == 0 ? STDOUT_FILENO : STDERR_FILENO, buffer, size_t(n));
        Keep(i == 0 ? ran.out : ran.err, buffer, size_t(n));
      }
      if (ended && !read_any) break;
    }
    for (const pollfd& f : fds)
      if (f.fd >= 0) ::close(f.fd);
  }
  while (!ended && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_child = 0;
  int error = 0;
  if (::read(exec_pipe[0], &error, sizeof error) == ssize_t(sizeof error)) ran.exec_error = std::strerror(error);
  ::close(exec_pipe[0]);
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A program installed beside this one, or on $PATH; empty when neither.
fs::path Beside(const std::string& name) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path candidate = self.parent_path() / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return play::FindOnPath(name);
}

// The menu's DOS directory as vorne-menu finds it: --dir DIR among the
// options, else an install's player directory, else the working directory.
fs::path MenuDirectory(const std::vector<std::string>& options) {
  for (size_t i = 0; i + 1 < options.size() && options[i] != "--"; ++i) {
    if (options[i] == "--dir") return fs::absolute(options[i + 1]);
  }
  if (install::InstalledDataDirectory()) {
    const fs::path player = install::PlayerDirectory();
    if (!player.empty()) return player;
  }
  return fs::current_path();
}

// The `--dir DIR` of the options, for vorne-setup, or nothing.
std::vector<std::string> DirOption(const std::vector<std::string>& options) {
  for (size_t i = 0; i + 1 < options.size() && options[i] != "--"; ++i)
    if (options[i] == "--dir") return {"--dir", options[i + 1]};
  return {};
}

// The terminal emulators looked for, each with its option that runs the
// command after it.
struct Terminal {
  const char* name;
  std::vector<std::string> run;
};
const Terminal kTerminals[] = {
    {"x-terminal-emulator", {"-e"}}, {"gnome-terminal", {"--wait", "--"}}, {"konsole", {"-e"}},
    {"xfce4-terminal", {"-x"}},      {"xterm", {"-e"}},
};

class Launcher {
 public:
  Launcher(std::vector<std::string> options, play::Config config, fs::path config_path)
      : options_(std::move(options)), config_(std::move(config)), config_path_(std::move(config_path)) {
    menu_ = config_.menu;
    if (menu_.empty()) {
      const fs::path beside = Beside("vorne-menu");
      menu_ = {beside.empty() ? std::string("vorne-menu") : beside.string()};
    }
  }

  int Loop() {
    for (;;) {
      Ran menu = Run(Joined(Joined(menu_, options_), {"-RUN"}), {}, true);
      if (!menu.exec_error.empty()) {
        std::cerr << "vorne-play: cannot start the menu " << menu_[0] << ": " << menu.exec_error << "\n";
        return kUsage;
      }
      if (g_signal) return 128 + g_signal;
      switch (play::StepFor(menu.code, menu.out)) {
        case play::Step::Again: break;
        case play::Step::Quit: return 0;
        case play::Step::Game: Game(menu.code); break;
        case play::Step::SetUp: SetUp(); break;
        case play::Step::Stop: return Stop(menu);
      }
      if (g_signal) return 128 + g_signal;
    }
  }

  // The text in the menu's window until the player has seen it; on
  // standard error too when the window cannot show it.
  void Message(const std::string& text) {
    Ran shown = Run(Joined(Joined(menu_, {"--message", text}), options_), {}, false);
    if (!shown.exec_error.empty() || shown.code != 0) std::cerr << "vorne-play: " << text << "\n";
  }

 private:
  std::string ConfigName() const {
    return config_path_.empty() ? std::string("$XDG_CONFIG_HOME/vorne-menu/play.conf") : config_path_.string();
  }

  void Game(int code) {
    const char* chosen = code == 1 ? "A saved game" : "NEW GAME";
    if (config_.game.empty()) {
      Message(std::string(chosen) +
              ": the game itself is not part of this package.\n\n"
              "To play one from this menu, name its command in\n" +
              ConfigName() +
              ":\n\n"
              "    game = /path/to/the/game --its-options\n\n"
              "It is run with VORNE_CHOICE=new-game or saved-game and VORNE_DIR, the\n"
              "directory of the chosen game's VORNE.CFG.");
      return;
    }
    const std::vector<std::string> env = {std::string("VORNE_CHOICE=") + (code == 1 ? "saved-game" : "new-game"),
                                          "VORNE_DIR=" + MenuDirectory(options_).string()};
    Ran game = Run(config_.game, env, false);
    if (!game.exec_error.empty()) {
      Message(std::string(chosen) + ": the game " + config_.game[0] + " cannot be started: " + game.exec_error +
              ".\n\nThe command is set in " + ConfigName() + " (game = ...).");
      return;
    }
    if (game.code != 0) std::cerr << "vorne-play: the game ended with " << game.code << "\n";
  }

  void SetUp() {
    const fs::path setup = Beside("vorne-setup");
    if (setup.empty()) {
      Message("SET UP: vorne-setup, which sets the keys, is not installed beside vorne-play.");
      return;
    }
    const std::vector<std::string> command = Joined(Joined({setup.string()}, DirOption(options_)), {"keys"});
    // Started from a terminal, the keys are set in it.
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
      Ran ran = Run(command, {}, false);
      if (!ran.exec_error.empty()) std::cerr << "vorne-play: cannot start " << setup.string() << ": " << ran.exec_error << "\n";
      return;
    }
    std::vector<std::string> terminal = config_.terminal;
    if (terminal.empty()) {
      for (const Terminal& t : kTerminals) {
        const fs::path found = play::FindOnPath(t.name);
        if (found.empty()) continue;
        terminal = Joined({found.string()}, t.run);
        break;
      }
    }
    if (terminal.empty()) {
      Message("SET UP: the keys are set in a terminal, and no terminal emulator was found\n"
              "(x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, xterm).\n\n"
              "Run   vorne-setup keys   in a terminal, or name one in\n" +
              ConfigName() + ":\n\n    terminal = xterm -e");
      return;
    }
    Ran ran = Run(Joined(terminal, command), {}, false);
    if (!ran.exec_error.empty())
      Message("SET UP: the terminal " + terminal[0] + " cannot be started: " + ran.exec_error + ".");
    else if (ran.code != 0)
      std::cerr << "vorne-play: the terminal for vorne-setup keys ended with " << ran.code << "\n";
  }

  int Stop(const Ran& menu) {
    switch (menu.code) {
      case 255:
        // The window has shown the stop's text already, as the menu's
        // own stop screen.
        std::cerr << "vorne-play: the menu stopped (255)\n";
        break;
      case 203: Message("The menu ran out of memory (exit code 203) and stopped."); break;
      case 124: std::cerr << "vorne-play: the menu reached its --max-seconds bound (124)\n"; break;
      case 64: {
        // The host's reason, which it printed on standard error.
        std::string reason;
        size_t start = 0;
        while (start < menu.err.size()) {
          size_t end = menu.err.find('\n', start);
          if (end == std::string::npos) end = menu.err.size();
          const std::string line = menu.err.substr(start, end - start);
          if (line.rfind("vorne-menu: ", 0) == 0) reason += line.substr(12) + "\n";
          start = end + 1;
        }
        Message("The menu could not start (exit code 64):\n\n" + (reason.empty() ? std::string("no reason given\n") : reason));
        break;
      }
      default:
        Message("The menu ended with exit code " + std::to_string(menu.code) + ", which it never gives.");
        break;
    }
    return menu.code;
  }

  std::vector<std::string> options_;
  play::Config config_;
  fs::path config_path_;
  std::vector<std::string> menu_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> options(argv + 1, argv + argc);
  if (options.size() == 1 && options[0] == "--version") {
    std::cout << "vorne-play " VORNE_VERSION "\n";
    return 0;
  }
  if (options.size() == 1 && (options[0] == "--help" || options[0] == "-h")) {
    std::cout << "usage: vorne-play [MENU OPTIONS...]\n"
                 "       vorne-play --help | --version\n\n"
                 "Runs the menu in a loop and starts what the player chooses: the game set\n"
                 "in $XDG_CONFIG_HOME/vorne-menu/play.conf (game = COMMAND) for NEW GAME and\n"
                 "a saved game, vorne-setup keys in a terminal for SET UP. The options go to\n"
                 "vorne-menu as they are (--fullscreen, --scale N, --dir DIR, ...).\n\n"
                 "Exit status: 0 the player quit; 64 play.conf is wrong or the menu cannot\n"
                 "be started; otherwise the code of the menu's stop.\n";
    return 0;
  }
  struct sigaction action {};
  action.sa_handler = Forward;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);

  const fs::path config_path = play::ConfigPath();
  const char* home = std::getenv("HOME");
  std::string error;
  play::Config config;
  if (!play::ReadConfig(config_path, home && home[0] == '/' ? home : "", config, error)) {
    Launcher(options, config, config_path).Message("The launcher's settings are wrong:\n\n" + error);
    return kUsage;
  }
  return Launcher(options, config, config_path).Loop();
}
