// The platform on the empty host: the portable services work with nothing beneath them, and the
// empty host answers as a system that has nothing would. Exits 0 when all holds.
#include "platform/Platform.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Memory.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Text.h"

#include <cstdio>

namespace {

int failures = 0;

void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "host none: %s\n", what);
  ++failures;
}

} // namespace

int main() {
  using namespace vl;
  std::unique_ptr<TServices> services = CreateHeadlessServices();
  InstallServices(services.get());
  Expect(Clock().IsVirtual(), "the headless clock is virtual");
  RGlyph glyph;
  Expect(!services->sv_fonts->OpenFont({"Arial", 12})->Glyph('A', glyph), "no font has glyphs");
  Expect(TextFromFileBytes("\x80") == "\xE2\x82\xAC", "file text in code page 1252 becomes UTF-8");
  Expect(UnicodeUpper('a') == 'A' && UnicodeUpper(0xE9) == 0xE9, "case maps ASCII only");
  std::string why;
  Expect(!OpenDocument("https://example.org", "", why) && !why.empty(), "nothing opens, with a reason");
  Expect(!WriteFileAtomically("x", "y"), "no file is written");
  void* block = TakeMemory(64);
  Expect(block != nullptr, "memory is taken from the heap");
  GiveMemory(block);
  InstallServices(nullptr);
  return failures == 0 ? 0 : 1;
}
