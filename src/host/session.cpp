#include "host/session.h"

#include <iostream>

#include "formats/printable.h"
#include "host/input_script.h"
#include "host/recording.h"
#include "machine/host_side.h"
#include "machine/machine.h"

namespace host {

int RunSession(const HostOptions& options, const machine::Options& machine_options, const SessionHooks& hooks) {
  auto error = [&hooks](const std::string& message) {
    if (hooks.error)
      hooks.error(message);
    else
      std::cerr << "vorne-menu: " << message << "\n";
  };
  // A script with a bad line is refused before the machine starts; its
  // joystick events need a stick.
  std::vector<ScriptEvent> script;
  std::string script_text;
  if (!options.input_path.empty()) {
    if (auto problem = LoadInputScript(options.input_path, machine_options.joystick, script, &script_text)) {
      error(*problem);
      return kHostError;
    }
  }
  // A recording says what its run depended on; where this run differs the
  // replay warns and goes on as asked.
  const RecordingNotes notes = ReadRecordingNotes(std::string_view(script_text));
  const RunFacts facts = FactsOf(machine_options);
  for (const auto& warning : CompareFacts(notes, facts, machine_options.time_limit_ns)) error("warning: " + warning);
  const bool record = !options.record_path.empty() || hooks.recorded;
  RunRecorder recorder(facts, record);
  machine::Machine m(machine_options);
  m.host_watch = &recorder;
  if (!machine_options.trace_path.empty() && !m.tracing()) {
    error("cannot write the trace file " + machine_options.trace_path + ": " + m.trace.error());
    return kHostError;
  }
  if (hooks.connect) hooks.connect(m);
  // The sound's digest for a recording, or to compare with one, needs the
  // whole stream: kept for the host's drain, or headless without a WAV
  // file, where nothing takes it, drained as it plays (the digest sees it).
  if (notes.end || record) {
    m.host().KeepSound(true);
    if (options.headless && options.wav_path.empty()) m.host().SetSoundSink(nullptr);
  }
  if (hooks.watch) hooks.watch(recorder, script);
  ScheduleInputScript(
      m, script,
      [&m, &hooks](const std::string& file) {
        if (hooks.script_shot) hooks.script_shot(m, file);
      },
      hooks.script_stopped);

  std::vector<std::string> report;
  int code = RunProgramToEnd(m, report);
  for (const auto& line : report) {
    if (hooks.report_line)
      hooks.report_line(line);
    else
      std::cerr << line << "\n";
  }
  std::vector<std::string> screen;
  if (m.host().text_mode()) screen = TextScreenLines(m);
  const int program_code = code;
  if (hooks.after_run) hooks.after_run(m, code, screen);
  // After the host's end, whose WAV file takes the sound the digest has
  // to see.
  const RunEnd end = recorder.End(m, program_code, report);
  if (notes.end) error(CompareEnd(*notes.end, end));
  if (record) {
    const std::string text = recorder.Text(end);
    std::string problem;
    if (hooks.recorded) {
      hooks.recorded(text);
    } else if (!WriteRecording(options.record_path, text, problem)) {
      error("cannot write the recording " + options.record_path + ": " + problem);
      code = kHostError;
    }
  }
  for (const auto& line : screen) {
    if (hooks.screen_line)
      hooks.screen_line(line);
    else
      std::cout << formats::Printable(line) << "\n";
  }
  std::cout << std::flush;
  if (!options.screenshot_path.empty() && hooks.end_shot) {
    std::string problem;
    if (!hooks.end_shot(m, options.screenshot_path, problem)) {
      error(problem);
      code = kHostError;
    }
  }
  if (hooks.finish) hooks.finish(m, code);
  return code;
}

}  // namespace host
