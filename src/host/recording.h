// Recordings: a session written as an input script (docs/input-script.md),
// every key, stick, button and mouse event the machine received at its
// exact virtual time, so that the headless host replays it to the same run.
//
// A recording is an ordinary script whose comments carry what else the run
// depends on, so an older reader plays it all the same:
//
//   # vorne-menu recording
//   # version: 1.0.0
//   # options: --heap-kb 576 --sb-port 220 --sb-irq 7 --joystick
//   # arguments: -RUN
//   # data set: 5f0c6a1e8b7d2c43
//   repeat off
//   wait 2.714285714
//   press DOWN
//   ...
//   # end: 31.5 seconds
//   # exit code: 2
//   # sound: 1403136 bytes, 9e3779b97f4a7c15
//   # screen: 320x200, 0123456789abcdef
//   # end check: clean
//
// The options are those of the host that change the run (the heap, the
// sound card, the stick, the mouse) as the machine was made, the arguments
// the program's command tail; the digests are 64-bit FNV-1a in hex: the data
// set over the bank and player files as the run starts (data_set below), the
// sound over the card's whole output stream, the screen over the displayed
// frame at the end. A replay compares the header with its own run and warns
// where they differ, naming the option to give; it never changes its own
// options. At the end it compares the exit code, the digests and the end
// check and says on standard error whether the run matched.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/input_script.h"
#include "machine/host_side.h"

namespace host {

// 64-bit FNV-1a.
class Fnv64 {
 public:
  void Add(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
  }
  void Add(std::string_view text) { Add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())); }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string Hex64(uint64_t value);

// The data set as the run starts: for each of the bank files VORNE.-0 and
// ORDER.-0 and the player's VORNE.CFG, VORNE.TOP and SLOT.1 to SLOT.5, in
// that order, its name, then "missing" or its size and bytes, each file
// looked up as the DOS layer looks it up (the current directory without
// regard to case, then the installed data beneath it).
uint64_t DataSetDigest(const machine::Options& options);

// What a run depends on besides its input, as a recording's header gives it.
struct RunFacts {
  std::string version{};
  uint32_t heap_kb = 0;
  bool sound_card = false;
  uint16_t sb_port = 0;
  uint8_t sb_irq = 0;
  bool joystick = false;
  bool mouse = false;
  std::string arguments{};  // the command tail, as the text screen prints it
  std::string data_set{};   // Hex64 of DataSetDigest
};
RunFacts FactsOf(const machine::Options& options);

// How a recorded run ended, as its last comments give it.
struct RunEnd {
  uint64_t at_ns = 0;
  int exit_code = 0;
  std::string sound{};   // "N bytes, DIGEST"
  std::string screen{};  // "WxH, DIGEST"
  std::vector<std::string> end_check{};  // "clean", or the findings
  friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

// A recording's comments read back; `facts` and `end` are empty for a
// script that is no recording (or one cut short).
struct RecordingNotes {
  std::optional<RunFacts> facts{};
  std::optional<RunEnd> end{};
};
RecordingNotes ReadRecordingNotes(std::string_view text);

// Warnings, one line each, where `here` (the replaying run) differs from
// the recording, each naming the option that would make them agree; and
// where the recording runs past `time_limit_ns`.
std::vector<std::string> CompareFacts(const RecordingNotes& notes, const RunFacts& here, uint64_t time_limit_ns);

// Watches a run: writes the events it sees as script lines (when
// recording) and digests the sound taken from the card.
class RunRecorder : public machine::HostSideWatch {
 public:
  RunRecorder(const RunFacts& facts, bool record);
  void Input(const machine::Machine& m, const machine::HostEvent& event) override;
  void SoundTaken(std::span<const uint8_t> bytes) override;
  // The program ended by the host (the window closed) now.
  void Closed(const machine::Machine& m);
  // How the run ended: the rest of the sound is taken from `m` first.
  RunEnd End(machine::Machine& m, int exit_code, const std::vector<std::string>& report);
  // The recording's whole text with `end` as its last lines.
  std::string Text(const RunEnd& end) const;

 private:
  void Line(const machine::Machine& m, const std::string& line);
  bool record_;
  std::string text_;
  uint64_t clock_ns_ = 0;
  Fnv64 sound_;
  uint64_t sound_bytes_ = 0;
};

// Writes the recording whole; false with the reason.
bool WriteRecording(const std::string& path, const std::string& text, std::string& error);

// A replay handed over to the player at `m`'s time: every key, stick button
// and mouse button the script's events so far left down goes up, so the
// player starts from keys at rest.
void ReleaseReplayed(machine::Machine& m, const std::vector<ScriptEvent>& events);

// The line a replay ends with: that the run matched its recording, or a
// warning saying what differs.
std::string CompareEnd(const RunEnd& recorded, const RunEnd& replayed);

}  // namespace host
