// DOS services (INT 21h) the program uses: files in the current directory,
// the command line, console output and the runtime's standard error.
//
// A failing file call returns nothing useful and leaves its DOS error number
// in the pending-error slot; TakeError() reads and clears the slot (the
// runtime's IOResult). A later failure overwrites an earlier one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hw::dos {

using Handle = uint16_t;

enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

// DOS error numbers.
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kFileNotFound = 0x02;
constexpr uint16_t kPathNotFound = 0x03;
constexpr uint16_t kTooManyOpenFiles = 0x04;
constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kInvalidAccess = 0x0C;
constexpr uint16_t kWriteFault = 0x1D;  // the disk is full or failed
constexpr uint16_t kNotSameDevice = 0x11;

std::optional<Handle> Open(std::string_view name, Access access);  // 3Dh
std::optional<Handle> Create(std::string_view name);               // 3Ch
// 3Fh / 40h: bytes actually moved (0 and a pending error on failure). A write
// that moves fewer bytes than asked means the disk is full.
uint16_t Read(Handle handle, void* buffer, uint16_t count);
uint16_t Write(Handle handle, const void* buffer, uint16_t count);
std::optional<uint32_t> Seek(Handle handle, int32_t offset, SeekFrom from);  // 42h
bool Commit(Handle handle);  // 68h: flush the file to the disk
bool Close(Handle handle);   // 3Eh
bool Delete(std::string_view name);                           // 41h
bool Rename(std::string_view from, std::string_view to);      // 56h

uint16_t TakeError();
void SetError(uint16_t error);

// The command line, split at blanks as the runtime does (argument 1..n).
int ArgumentCount();
std::string Argument(int index);

// AH=02h for each character: DOS console output, which ends in the video
// BIOS teletype.
void WriteConsole(std::string_view text);
// The runtime's own messages (run-time errors) on standard error.
void WriteStandardError(std::string_view text);

}  // namespace hw::dos
