// Fuzzes the rich-text reader: any bytes read without a crash, into valid UTF-8 runs whose fonts
// and colours are in range.
#include "data/Rich_Text.h"
#include "platform/Platform_Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vl;
  const RRichText text = ReadRichText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const RRichParagraph& p : text.rt_paragraphs)
    for (const RRichRun& run : p.rp_runs) {
      if (!IsValidUtf8(run.rr_text)) std::abort();
      if (run.rr_font < -1 || run.rr_font >= int32_t(text.rt_fonts.size())) std::abort();
      if (run.rr_color < -1 || run.rr_color > 0xFFFFFF) std::abort();
    }
  if (!IsValidUtf8(PlainText(text))) std::abort();
  return 0;
}
