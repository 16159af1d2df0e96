#include <cstdio>
#include <fstream>
#include <iostream>

#include "files/files.h"
#include "files/wav.h"
#include "frame/frame.h"
#include "host/host.h"
#include "host/input_script.h"
#include "host/printable.h"
#include "host/screenshot.h"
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
  // A script with a bad line is refused before the machine starts.
  std::vector<ScriptEvent> script;
  if (!options.input_path.empty()) {
    if (auto error = LoadInputScript(options.input_path, options.machine.joystick, script)) {
      std::cerr << "vorne-menu: " << *error << "\n";
      return kHostError;
    }
  }
  machine::Machine m(options.machine);
  if (!options.machine.trace_path.empty() && !m.tracing()) {
    std::cerr << "vorne-menu: cannot write the trace file " << options.machine.trace_path << ": " << m.trace.error()
              << "\n";
    return kHostError;
  }
  // The WAV file is opened before the run and written as it goes (beside
  // its name, renamed over it at the end, never through a link); one that
  // cannot be opened is reported after the run, as one that cannot be
  // finished is.
  files::WavWriter wav;
  std::string wav_error;
  if (!options.wav_path.empty()) wav.Open(options.wav_path, wav_error);
  ConnectHeadless(m, options, &wav);
  ScheduleInputScript(m, script, [&m](const std::string& file) {
    std::string error;
    // The file name is the script's word, escaped as its other words are.
    if (!host::WriteScreenshot(m, file, error)) std::cerr << "vorne-menu: " << PrintableScreenLine(error) << "\n";
  });

  std::vector<std::string> report;
  int code = RunProgramToEnd(m, report);
  for (const auto& line : report) std::cerr << line << "\n";
  if (!options.wav_path.empty() && (!wav.is_open() || !FinishWav(m, wav, wav_error))) {
    std::cerr << "vorne-menu: cannot write the WAV file " << options.wav_path << ": " << wav_error << "\n";
    code = kHostError;
  }
  if (m.host().text_mode())
    for (const auto& line : TextScreenLines(m)) std::cout << PrintableScreenLine(line) << "\n";
  std::cout << std::flush;
  if (!options.screenshot_path.empty()) {
    std::string error;
    if (!host::WriteScreenshot(m, options.screenshot_path, error)) {
      std::cerr << "vorne-menu: " << error << "\n";
      return kHostError;
    }
  }
  return code;
}

}  // namespace host
