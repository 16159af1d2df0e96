#include <cstdio>
#include <fstream>
#include <iostream>

#include "files/files.h"
#include "files/wav.h"
#include "frame/frame.h"
#include "host/host.h"
#include "host/input_script.h"
#include "host/printable.h"
#include "host/recording.h"
#include "host/screenshot.h"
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
  // A script with a bad line is refused before the machine starts.
  std::vector<ScriptEvent> script;
  std::string script_text;
  if (!options.input_path.empty()) {
    if (auto error = LoadInputScript(options.input_path, options.machine.joystick, script, &script_text)) {
      std::cerr << "vorne-menu: " << *error << "\n";
      return kHostError;
    }
  }
  // A recording says what its run depended on; where this run differs the
  // replay warns and goes on as asked.
  RecordingNotes notes = ReadRecordingNotes(std::string_view(script_text));
  RunFacts facts = FactsOf(options.machine);
  for (const auto& warning : CompareFacts(notes, facts, options.machine.time_limit_ns))
    std::cerr << "vorne-menu: warning: " << warning << "\n";
  RunRecorder recorder(facts, !options.record_path.empty());
  machine::Machine m(options.machine);
  m.host_watch = &recorder;
  if (!options.machine.trace_path.empty() && !m.tracing()) {
    std::cerr << "vorne-menu: cannot write the trace file " << options.machine.trace_path << ": " << m.trace.error()
              << "\n";
    return kHostError;
  }
  ConnectHeadless(m, options);
  // The sound's digest for a recording, or to compare with one, needs the
  // whole stream.
  if (notes.end || !options.record_path.empty()) m.host().KeepSound(true);
  ScheduleInputScript(m, script, [&m](const std::string& file) {
    std::string error;
    // The file name is the script's word, escaped as its other words are.
    if (!host::WriteScreenshot(m, file, error)) std::cerr << "vorne-menu: " << PrintableScreenLine(error) << "\n";
  });

  std::vector<std::string> report;
  int code = RunProgramToEnd(m, report);
  for (const auto& line : report) std::cerr << line << "\n";
  const int program_code = code;
  if (std::string error; !options.wav_path.empty() && !WriteWav(m, options.wav_path, error)) {
    std::cerr << "vorne-menu: cannot write the WAV file " << options.wav_path << ": " << error << "\n";
    code = kHostError;
  }
  RunEnd end = recorder.End(m, program_code, report);
  if (notes.end) std::cerr << "vorne-menu: " << CompareEnd(*notes.end, end) << "\n";
  if (std::string error; !options.record_path.empty() && !WriteRecording(options.record_path, recorder.Text(end), error)) {
    std::cerr << "vorne-menu: cannot write the recording " << options.record_path << ": " << error << "\n";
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
