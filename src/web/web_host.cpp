// The web host: the program and the virtual PC in a browser page.
//
// The program runs as it does everywhere, on the main thread, its waits
// being the machine's contact points. The host schedules one event on the
// machine at each vertical retrace; there it takes the page's keys and
// gamepad, shows the frame, hands the sound card's new samples to Web Audio
// and then yields to the browser (Asyncify unwinds the whole stack into the
// browser's event loop and winds it back when the sleep is over). Paced, it
// sleeps until the wall clock has caught up with virtual time; unpaced it
// reaches the page only every 50 ms, so virtual time runs as fast as the CPU
// allows and the page stays alive.
//
// The page's side is src/web/library.js (the calls below) and
// src/web/page.js (the canvas, the audio, the keys, the result panel).
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/lines.h"
#include "frame/frame.h"
#include "host/host.h"
#include "host/key_hold.h"
#include "host/pacing.h"
#include "host/session.h"
#include "host/stick.h"
#include "machine/host_side.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "machine/vga_timing.h"
#include "web/keys.h"

extern "C" {
// library.js
int vorne_web_arguments(char* buffer, int size);
int vorne_web_address_problem(char* buffer, int size);
double vorne_web_setting(const char* name);
void vorne_web_present(int width, int height, const uint8_t* rgb, double virtual_seconds);
void vorne_web_frozen(double virtual_seconds);
void vorne_web_audio(const uint8_t* samples, int count, double rate_hz);
int vorne_web_next_key(char* code, int size);
int vorne_web_gamepad(int* state);
void vorne_web_standard_error(const char* text);
void vorne_web_run_ended(int code, const char* report, double virtual_seconds, double wall_ms);
void vorne_web_recording(const char* text);
int vorne_web_sync_done();
int vorne_web_another_run();
void vorne_web_yield();
}

namespace {

// The DOS current directory: the page's data set, kept in the browser's
// storage (the page mounts and fills it before the program starts).
constexpr const char* kDosDirectory = "/dos";
// Unpaced, the machine yields to the browser this often (wall time).
constexpr double kUnpacedYieldMs = 50;
// ... and looks at the clock every this many frames.
constexpr uint64_t kUnpacedClockFrames = 16;

// A text of the page's: it says how long it is, and a second call gets a
// long one whole.
std::string PageText(int (*call)(char*, int)) {
  std::string text(256, '\0');
  int length = call(text.data(), int(text.size()));
  if (length >= int(text.size())) {
    text.assign(size_t(length) + 1, '\0');
    length = call(text.data(), int(text.size()));
  }
  text.resize(size_t(length));
  return text;
}

std::vector<std::string> PageArguments() {
  std::string text = PageText(vorne_web_arguments);
  std::vector<std::string> args;
  for (std::string_view line : formats::SplitLines(text)) args.emplace_back(line);
  return args;
}

void Present(const machine::Machine& m) {
  machine::DisplayedFrame frame = machine::DisplayFrame(m);
  vorne_web_present(frame.width, frame.height, frame.rgb.data(), double(m.now_ns()) / 1e9);
}

class Pacer {
 public:
  Pacer(machine::Machine& m, bool paced, int64_t freeze_ns)
      : m_(m), paced_(paced), start_wall_ms_(emscripten_get_now()), last_yield_ms_(start_wall_ms_) {
    // Paced, virtual time starts on the wall clock now, as the window's.
    pace_.At(WallNs(start_wall_ms_), m_.now_ns());
    if (freeze_ns >= 0)
      m_.scheduler.Schedule(uint64_t(freeze_ns), "host freeze", [this] {
        Present(m_);
        frozen_ = true;
        vorne_web_frozen(double(m_.now_ns()) / 1e9);
      });
    ScheduleFrame();
  }

  bool frozen() const { return frozen_; }
  double wall_ms() const { return emscripten_get_now() - start_wall_ms_; }

 private:
  void ScheduleFrame() {
    m_.scheduler.Schedule(machine::vga_timing::RetraceStartNs(frame_), "host frame", [this] { Frame(); });
  }

  void Frame() {
    if (paced_) {
      TakeInput();
      if (!frozen_) Present(m_);
      if (m_.host().has_sound()) {
        std::vector<uint8_t> samples = m_.host().TakeSound();
        if (!samples.empty())
          // The DSP's exact rate (1 MHz over 256 - the time constant), which
          // Web Audio resamples to the device's.
          vorne_web_audio(samples.data(), int(samples.size()), 1e9 / double(m_.host().sound_period_ns()));
      }
      YieldPaced();
    } else {
      // Unpaced there is no sound to play; the page is reached only when it
      // is its turn, so the run costs no call out of the machine per frame.
      m_.host().TakeSound();
      // Held releases go as soon as the timer has seen their keys.
      keys_.Deliver(m_);
      if (frame_ % kUnpacedClockFrames == 0 && emscripten_get_now() - last_yield_ms_ >= kUnpacedYieldMs) {
        TakeInput();
        if (!frozen_) Present(m_);
        vorne_web_yield();
        last_yield_ms_ = emscripten_get_now();
      }
    }
    ++frame_;
    ScheduleFrame();
  }

  void TakeInput() {
    // A press and a release that reach the page together (a busy tab, a
    // scripted tap) are held apart until the program's timer has seen the
    // key, as the window does.
    for (;;) {
      char code[64];
      int kind = vorne_web_next_key(code, sizeof code);
      if (kind == 0) break;
      auto key = web::KeyByCode(code);
      if (!key) continue;
      if (kind == 1)
        keys_.Press(key->make, key->extended);
      else
        keys_.Release(key->make, key->extended);
    }
    keys_.Deliver(m_);
    if (m_.host().stick_attached()) {
      // The page gives the axes in thousandths; the window's rule (the rest
      // at the start, the dead zone) takes them at a full deflection of
      // 32767.
      std::optional<host::PadReading> pad;
      if (int state[4]; vorne_web_gamepad(state)) {
        pad.emplace();
        pad->x = state[0] * 32767 / 1000;
        pad->y = state[1] * 32767 / 1000;
        pad->button1 = state[2] != 0;
        pad->button2 = state[3] != 0;
      }
      stick_.Follow(m_, pad);
    }
  }

  static int64_t WallNs(double ms) { return int64_t(std::llround(ms * 1e6)); }

  void YieldPaced() {
    // The window's pacing rule: a run that falls further behind the wall
    // clock than its bound (a busy tab, a long computation) starts counting
    // from now instead of racing. Always give the browser its turn, even
    // when late: it draws the canvas and delivers the keys only between
    // tasks.
    const host::PaceRule::Step step = pace_.At(WallNs(emscripten_get_now()), m_.now_ns());
    if (step.sleep_ns > 0)
      emscripten_sleep(unsigned(std::ceil(double(step.sleep_ns) / 1e6)));
    else
      vorne_web_yield();
  }

  machine::Machine& m_;
  host::KeyHold keys_;
  host::StickFollower stick_;
  host::PaceRule pace_;
  bool paced_;
  bool frozen_ = false;
  uint64_t frame_ = 0;
  double start_wall_ms_;
  double last_yield_ms_;
};

int Run(host::HostOptions options, std::string& report, double& virtual_seconds, double& wall_ms) {
  options.machine.dir = kDosDirectory;
  host::PlaceSoundCard(options);
  int gamepad[4];
  if (vorne_web_gamepad(gamepad)) options.machine.joystick = true;
  const bool paced = vorne_web_setting("paced") != 0;
  const double freeze_s = vorne_web_setting("freeze");
  const int64_t freeze_ns = freeze_s >= 0 ? int64_t(std::llround(freeze_s * 1e9)) : -1;

  std::optional<Pacer> pacer;
  host::SessionHooks hooks;
  hooks.connect = [&](machine::Machine& m) {
    m.standard_error_sink = [&report](std::string_view text) {
      std::string line(text);
      report += line;
      vorne_web_standard_error(line.c_str());
    };
    pacer.emplace(m, paced, freeze_ns);
  };
  hooks.report_line = [&report](const std::string& line) { report += line + "\n"; };
  hooks.error = [&report](const std::string& message) { report += "vorne-menu: " + message + "\n"; };
  hooks.after_run = [&](machine::Machine& m, int&, const std::vector<std::string>&) {
    virtual_seconds = double(m.now_ns()) / 1e9;
    wall_ms = pacer->wall_ms();
    if (!pacer->frozen()) Present(m);
  };
  hooks.screen_line = [&report](const std::string& line) { report += "screen: " + line + "\n"; };
  // Every run is recorded, for the page to hand over as a file.
  hooks.recorded = [](const std::string& text) { vorne_web_recording(text.c_str()); };
  const int code = host::RunSession(options, options.machine, hooks);
  pacer.reset();
  return code;
}

}  // namespace

int main() {
  for (;;) {
    host::HostOptions options;
    std::string report;
    double virtual_seconds = 0;
    double wall_ms = 0;
    int code;
    std::string problem = PageText(vorne_web_address_problem);
    if (!problem.empty()) {
      report = "vorne-menu: " + problem + "\n";
      code = host::kHostError;
    } else if (auto error = host::ParseOptions(PageArguments(), options)) {
      report = "vorne-menu: " + *error + "\n";
      code = host::kHostError;
    } else {
      // The native host's warning of a command line too long for DOS.
      if (auto warning = host::CommandLineWarning(options.machine)) {
        report = "vorne-menu: warning: " + *warning + "\n";
        vorne_web_standard_error(report.c_str());
      }
      code = Run(options, report, virtual_seconds, wall_ms);
    }
    vorne_web_run_ended(code, report.c_str(), virtual_seconds, wall_ms);
    while (!vorne_web_sync_done()) emscripten_sleep(20);
    while (!vorne_web_another_run()) emscripten_sleep(100);
  }
}
