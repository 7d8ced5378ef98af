// A host with no operating system beneath it: every service answers as a system that has nothing
// would (no files written, no programs, no libraries, no fonts, ASCII case only). It proves that the
// portable code needs nothing else from a host, and is where a new host starts from.
#include "platform/Platform_Cd.h"
#include "platform/Platform_CodePage.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Font.h"
#include "platform/Platform_Library.h"
#include "platform/Platform_Memory.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Session.h"
#include "platform/Platform_Signal.h"
#include "platform/Platform_Text.h"
#include "platform/Platform_Time.h"
#include "platform/host/Platform_Host.h"

#include <cstdlib>

namespace vl {

// A fixed name, since there is no file system to find the program in.
std::string ExecutablePath() {
  return "vlrun";
}
std::optional<std::string> GetEnvironment(const std::string&) {
  return std::nullopt;
}
// The one folder given a fixed path; the folders below are empty strings.
std::string SystemTempFolder() {
  return "/tmp";
}
std::string ConfigFolder() {
  return "";
}
std::string DataFolder() {
  return "";
}
std::string StateFolder() {
  return "";
}
std::string PicturesFolder() {
  return "";
}
void SetProcessNice(int) {}
// 0 stands for a stack limit that is not known.
size_t MainStackLimit() {
  return 0;
}

// Nothing is ever written, so every write and every writability check fail.
bool WriteFileAtomically(const std::string&, std::string_view) {
  return false;
}
bool CanWrite(const std::string&) {
  return false;
}
TFileReader::~TFileReader() = default;
bool TFileReader::Open(const std::string&) {
  return false;
}
size_t TFileReader::ReadAt(uint64_t, uint8_t*, size_t) const {
  return 0;
}
// Returning the offset itself reports that data continues at that point.
uint64_t TFileReader::NextData(uint64_t offset) const {
  return offset;
}
// The lock holds nothing and needs no release.
TFileLock::TFileLock(const std::string&) {}
TFileLock::~TFileLock() = default;
std::optional<RDiskSpace> DiskSpace(const std::string&) {
  return std::nullopt;
}

// The error names the library that was asked for.
void* OpenSharedLibrary(const char* name, int, std::string& error) {
  error = std::string("no shared libraries here for ") + name;
  return nullptr;
}
void* SharedSymbol(void*, const char*) {
  return nullptr;
}
void* OpenLibraryFile(const std::string& path, std::string& error) {
  error = "no shared libraries here for " + path;
  return nullptr;
}
void CloseLibrary(void*) {}
std::unique_ptr<TForeignFunction> TForeignFunction::Make(void*, std::span<const bool>, bool, std::string,
                                                         std::string, std::string& error) {
  error = "no calls into libraries here";
  return nullptr;
}

std::unique_ptr<TSessionService> OpenSessionService(const std::string&, uint16_t,
                                                    std::function<void(const std::string&)>,
                                                    std::string& error) {
  error = "no network here";
  return nullptr;
}
std::string LocalIpAddress() {
  return "";
}

std::unique_ptr<TCdDrive> OpenCdDrive() {
  return CreateEmptyCdDrive();
}

// 0, as this host can measure neither a heap block nor the machine's memory.
size_t HeapBlockSize(void*) {
  return 0;
}
int64_t PhysicalMemory() {
  return 0;
}
void LimitAddressSpace(int64_t) {}
TAddressLimitLifted::TAddressLimitLifted() = default;
TAddressLimitLifted::~TAddressLimitLifted() = default;

// -1 stands for a program that was not started, and why says so.
int SpawnProgram(const std::vector<std::string>&, std::string& why) {
  why = "no programs can be started here";
  return -1;
}
std::optional<std::string> RunForOutput(const std::vector<std::string>&) {
  return std::nullopt;
}
bool ProgramOnPath(const std::string&) {
  return false;
}
bool ProgramRunning(int) {
  return false;
}
bool OpenDocument(const std::string&, const std::string&, std::string& why) {
  why = "nothing can be opened here";
  return false;
}

struct TStopSignals::RWatch {};
// Both callbacks are dropped, so none is ever called.
TStopSignals::TStopSignals(std::function<void()>, std::function<void(int)>) {}
TStopSignals::~TStopSignals() = default;
TModalScope::TModalScope() = default;
TModalScope::~TModalScope() = default;

// Only a..z and A..Z change, by flipping bit 0x20: 'a' (0x61) becomes 'A' (0x41); every other code
// point comes back unchanged.
uint32_t UnicodeUpper(uint32_t cp) {
  return cp >= 'a' && cp <= 'z' ? cp ^ 0x20 : cp;
}
uint32_t UnicodeLower(uint32_t cp) {
  return cp >= 'A' && cp <= 'Z' ? cp ^ 0x20 : cp;
}

RLocalTime LocalTimeNow() {
  return {};
}
std::string LocalShortDate(int32_t year, int32_t month, int32_t day) {
  // Numbers are not padded: month 3 gives "3", not "03".
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}
// For example, 9, 5, 0 gives "9:5:0".
std::string LocalLongTime(int32_t hour, int32_t minute, int32_t second) {
  return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

// Without conversion tables only ASCII is common to every code page.
std::string Utf8ToCodePage(std::string_view utf8, int32_t) {
  std::string out;
  // Continuation bytes are skipped and each non-ASCII lead byte becomes one '?': "é", bytes C3 A9,
  // gives "?".
  for (const char c : utf8)
    if ((uint8_t(c) & 0xC0) != 0x80) out += uint8_t(c) < 0x80 ? c : '?';
  return out;
}
std::string CodePageToUtf8(std::string_view bytes, int32_t) {
  std::string out;
  // Each byte from 0x80 up becomes one '?', since no code page table is known here.
  for (const char c : bytes) out += uint8_t(c) < 0x80 ? c : '?';
  return out;
}

std::optional<RFontFile> FindFontFile(const RFontRequest&) {
  return std::nullopt;
}

} // namespace vl
