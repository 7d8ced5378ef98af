// Faces found by fontconfig by family, weight and slant; a family a Windows game names resolves to
// its metric-compatible free face through the system's substitution rules.
#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace vl {

namespace {

// The font list is read on first use, once per process (most runs never rasterize), and given back
// at exit.
FcConfig* FontConfig() {
  static const std::unique_ptr<FcConfig, void (*)(FcConfig*)> config(FcInitLoadConfigAndFonts(),
                                                                     FcConfigDestroy);
  return config.get();
}

} // namespace

std::optional<RFontFile> FindFontFile(const RFontRequest& request) {
  FcConfig* config = FontConfig();
  if (!config) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!request.fr_name.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.fr_name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.fr_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.fr_italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  FcChar8 *file = nullptr, *family = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetString(match, FC_FAMILY, 0, &family);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  std::optional<RFontFile> found;
  if (file)
    found = RFontFile{reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD,
                      slant != FC_SLANT_ROMAN, family ? reinterpret_cast<const char*>(family) : ""};
  FcPatternDestroy(match);
  return found;
}

} // namespace vl
