// The program's frame: its entry, the start-up order, the -RUN gate, the
// clean-up chain and the exit codes, and the small services every screen
// shares.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hardware/memory.h"

namespace frame {

// Exit codes handed back to the launcher.
constexpr uint8_t kExitItem0 = 0;
constexpr uint8_t kExitSavedGame = 1;
constexpr uint8_t kExitItem2 = 2;
constexpr uint8_t kExitItem6 = 6;
constexpr uint8_t kExitIdle = 100;
constexpr uint8_t kExitOutOfMemory = 203;
constexpr uint8_t kExitFatal = 255;

// The runtime's normal end, thrown by EndProgram and caught by the entry.
struct ProgramEnd {
  uint8_t code;
};

// Ends the program with `code`: unwinds to the entry, which runs the clean-up
// chain. Works from inside an interrupt handler too.
[[noreturn]] void EndProgram(uint8_t code);

// The exit code the program is ending with; a clean-up may change it.
extern uint8_t ExitCode;

using Cleanup = void (*)();
// Adds a clean-up to the chain; the chain runs from the last added to the
// first when the program ends.
void AddCleanup(Cleanup cleanup);

// The runtime start-up's part: every program variable of every module is
// zero, as before anything runs.
void ResetProgramVariables();

// The program's entry: start-up, the main menu, then the clean-up chain.
// Returns the exit code.
int RunProgram();

// True when some command-line argument, its letters a-z upper-cased, equals
// `upper_text` as a whole.
bool HasArgument(std::string_view upper_text);

// The display refresh switch (the screen shows black while off).
void DisplayOff();
void DisplayOn();

// The heap position at the end of start-up, and the release back to it.
extern hw::FarPointer MenuMark;
void ReleaseToMark();

// The menu tune's module handle.
extern uint16_t MusicModule;

// The menu picture faded in from black: built while the display is off,
// faded to black, the display on, then faded in with the music volume.
void ShowMenuPicture();

// Stops the music, fades out and ends the program with `code`.
[[noreturn]] void LeaveProgram(uint8_t code);

std::string IntToText(int32_t value);
// Leading blanks, an optional sign, then decimal digits or "$" and hex
// digits; an empty text, any other character or an overflow gives 0.
int32_t TextToInt(std::string_view text);

// The runtime's heap allocation: a request the heap cannot meet ends the
// program with the out-of-memory stop (exit code 203).
hw::FarPointer GetMem(uint32_t size_bytes);
void FreeMem(hw::FarPointer block, uint32_t size_bytes);
[[noreturn]] void OutOfMemoryStop();

// Runs the clean-up chain, last added first.
void RunCleanupChain();

// Zeroes the frame's own variables (the runtime start-up does this for every
// module before anything else runs).
void ResetState();

}  // namespace frame
