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

void ConnectHeadless(machine::Machine& m, const HostOptions&, files::WavWriter* wav) {
  m.standard_error_sink = [](std::string_view text) { std::cerr << text << std::flush; };
  if (!m.host().has_sound()) return;
  const bool writing = wav && wav->is_open();
  m.host().KeepSound(writing);
  // The WAV file takes the stream as it plays: memory stays flat, and a
  // FIFO gets the sound as it comes.
  if (writing)
    m.host().SetSoundSink([&m, wav](std::span<const uint8_t> samples) {
      wav->Append(m.host().sound_rate_hz(), samples);
    });
}

bool FinishWav(machine::Machine& m, files::WavWriter& wav, std::string& error) {
  // 8-bit unsigned mono at the DSP's rate, 1000000 div (256 - time
  // constant) in whole hertz; a machine without a card writes no samples.
  std::vector<uint8_t> rest;
  uint32_t rate_hz = 8000;
  if (m.host().has_sound()) {
    rest = m.host().TakeSound();
    rate_hz = m.host().sound_rate_hz();
  }
  return wav.Finish(rate_hz, rest, error);
}

int RunHeadless(const HostOptions& options) {
  // The WAV file is opened before the run and written as it goes (beside
  // its name, renamed over it at the end, never through a link); one that
  // cannot be opened is reported after the run, as one that cannot be
  // finished is.
  files::WavWriter wav;
  std::string wav_error;
  SessionHooks hooks;
  hooks.connect = [&](machine::Machine& m) {
    if (!options.wav_path.empty()) wav.Open(options.wav_path, wav_error);
    ConnectHeadless(m, options, &wav);
  };
  hooks.script_shot = [](machine::Machine& m, const std::string& file) {
    std::string error;
    // The file name is the script's word, escaped as its other words are.
    if (!host::WriteScreenshot(m, file, error)) std::cerr << "vorne-menu: " << PrintableScreenLine(error) << "\n";
  };
  hooks.end_shot = [](const machine::Machine& m, const std::string& path, std::string& error) {
    return host::WriteScreenshot(m, path, error);
  };
  hooks.after_run = [&](machine::Machine& m, int& code, const std::vector<std::string>&) {
    if (!options.wav_path.empty() && (!wav.is_open() || !FinishWav(m, wav, wav_error))) {
      std::cerr << "vorne-menu: cannot write the WAV file " << options.wav_path << ": " << wav_error << "\n";
      code = kHostError;
    }
  };
  return RunSession(options, options.machine, hooks);
}

}  // namespace host
