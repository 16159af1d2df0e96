#include <cstdio>
#include <fstream>
#include <iostream>

#include "files/files.h"
#include "files/wav.h"
#include "frame/frame.h"
#include "host/host.h"
#include "host/printable.h"
#include "host/screenshot.h"
#include "host/session.h"
#include "machine/host_side.h"

namespace host {

bool WriteWav(machine::Machine& m, const std::string& path, std::string& error) {
  // 8-bit unsigned mono at the DSP's rate, 1000000 div (256 - time
  // constant) in whole hertz; a machine without a card writes no samples.
  std::vector<uint8_t> samples;
  uint32_t rate_hz = 8000;
  if (m.host().has_sound()) {
    samples = m.host().TakeSound();
    rate_hz = m.host().sound_rate_hz();
  }
  // Written whole beside the target and renamed over it, never through a
  // link of its name.
  return files::WriteWhole(path, files::EncodeWav(rate_hz, samples), files::WriteRules{}, error);
}

void ConnectHeadless(machine::Machine& m, const HostOptions& options) {
  m.standard_error_sink = [](std::string_view text) { std::cerr << text << std::flush; };
  m.host().KeepSound(!options.wav_path.empty());
}

int RunHeadless(const HostOptions& options) {
  SessionHooks hooks;
  hooks.connect = [&options](machine::Machine& m) { ConnectHeadless(m, options); };
  hooks.script_shot = [](machine::Machine& m, const std::string& file) {
    std::string error;
    // The file name is the script's word, escaped as its other words are.
    if (!host::WriteScreenshot(m, file, error)) std::cerr << "vorne-menu: " << PrintableScreenLine(error) << "\n";
  };
  hooks.end_shot = [](const machine::Machine& m, const std::string& path, std::string& error) {
    return host::WriteScreenshot(m, path, error);
  };
  hooks.after_run = [&options](machine::Machine& m, int& code, const std::vector<std::string>&) {
    if (std::string error; !options.wav_path.empty() && !WriteWav(m, options.wav_path, error)) {
      std::cerr << "vorne-menu: cannot write the WAV file " << options.wav_path << ": " << error << "\n";
      code = kHostError;
    }
  };
  return RunSession(options, options.machine, hooks);
}

}  // namespace host
