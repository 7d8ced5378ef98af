#include "library/Function_Background.h"

#include "data/Background_Class.h"
#include "graphics/Image_File.h"
#include "library/Resource_Image.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"

#include <filesystem>
#include <string>

namespace vl {

namespace {

#define VL_BACKGROUND_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}

CBackground* BackgroundArg(const RValue& v) {
  return Backgrounds().Get(ArgumentWhole(v));
}

uint32_t Colour(const RValue& v) {
  return uint32_t(ArgumentWhole(v));
}

void background_exists(VL_BACKGROUND_ARGS) {
  r = RValue(BackgroundArg(a[0]) ? 1.0 : 0.0);
}

void background_name(VL_BACKGROUND_ARGS) {
  r = RValue(Backgrounds().Name(ArgumentWhole(a[0])));
}

void background_get_width(VL_BACKGROUND_ARGS) {
  const CBackground* back = BackgroundArg(a[0]);
  r = RValue(back ? double(back->GetWidth()) : -1.0);
}

void background_get_height(VL_BACKGROUND_ARGS) {
  const CBackground* back = BackgroundArg(a[0]);
  r = RValue(back ? double(back->GetHeight()) : -1.0);
}

void background_set_alpha_from_background(VL_BACKGROUND_ARGS) {
  CBackground* back = BackgroundArg(a[0]);
  const CBackground* from = BackgroundArg(a[1]);
  if (back && from) back->SetAlphaFromBackground(*from);
}

// A size beyond what image files may hold fails as a load would, rather than asking for gigabytes.
bool TooLarge(const RValue& w, const RValue& h) {
  return int64_t(ArgumentWhole(w)) * ArgumentWhole(h) > kMaxImagePixels;
}

void background_create_color(VL_BACKGROUND_ARGS) {
  if (TooLarge(a[0], a[1])) return void(r = RValue(-1.0));
  const int32_t ind = Backgrounds().Add();
  Backgrounds().Get(ind)->CreateColor(ArgumentWhole(a[0]), ArgumentWhole(a[1]), Colour(a[2]));
  r = RValue(double(ind));
}

void background_create_gradient(VL_BACKGROUND_ARGS) {
  if (TooLarge(a[0], a[1])) return void(r = RValue(-1.0));
  const int32_t ind = Backgrounds().Add();
  Backgrounds().Get(ind)->CreateGradient(ArgumentWhole(a[0]), ArgumentWhole(a[1]), Colour(a[2]), Colour(a[3]),
                                         ArgumentWhole(a[4]));
  r = RValue(double(ind));
}

void background_add(VL_BACKGROUND_ARGS) {
  const std::string file = GameFile(a[0].Str());
  r = RValue(double(Backgrounds().AddLoaded(
      [&](CBackground& back) { return back.LoadFromFile(file, Flag(a[1]), Flag(a[2])); })));
}

void background_add_background(VL_BACKGROUND_ARGS) {
  const std::string file = GameFile(a[0].Str());
  r = RValue(
      double(Backgrounds().AddLoaded([&](CBackground& back) { return back.LoadFromBackgroundFile(file); })));
}

void background_replace(VL_BACKGROUND_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Backgrounds().Exists(ind)) return ReportFunctionError("Trying to replace non-existing background.");
  const std::string file = GameFile(a[1].Str());
  const bool loaded = Backgrounds().ReplaceLoaded(
      ind, [&](CBackground& back) { return back.LoadFromFile(file, Flag(a[2]), Flag(a[3])); });
  r = RValue(loaded ? 1.0 : 0.0);
}

void background_replace_background(VL_BACKGROUND_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Backgrounds().Exists(ind)) return ReportFunctionError("Trying to replace non-existing background.");
  const std::string file = GameFile(a[1].Str());
  const bool loaded =
      Backgrounds().ReplaceLoaded(ind, [&](CBackground& back) { return back.LoadFromBackgroundFile(file); });
  r = RValue(loaded ? 1.0 : 0.0);
}

void background_delete(VL_BACKGROUND_ARGS) {
  if (!Backgrounds().Remove(ArgumentWhole(a[0])))
    return ReportFunctionError("Trying to delete non-existing background.");
  r = RValue(1.0);
}

void background_duplicate(VL_BACKGROUND_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Backgrounds().Exists(ind)) return ReportFunctionError("Trying to duplicate non-existing background.");
  r = RValue(double(Backgrounds().Duplicate(ind)));
}

void background_assign(VL_BACKGROUND_ARGS) {
  if (!Backgrounds().Assign(ArgumentWhole(a[0]), ArgumentWhole(a[1])))
    ReportFunctionError("Error assigning a background.");
}

void background_save(VL_BACKGROUND_ARGS) {
  const CBackground* back = BackgroundArg(a[0]);
  if (!back) return ReportFunctionError("Trying to save non-existing background bitmap.");
  if (a[1].Str().empty())
    return ReportFunctionError("Trying to save background bitmap to empty image file name.");
  SaveImage(back->i_bitmap, a[1].Str());
}

// The captures wait for surfaces and give the result of a failed load.
void background_create_from_screen(VL_BACKGROUND_ARGS) {
  CaptureNotAvailable("background_create_from_screen");
  r = RValue(-1.0);
}

void background_create_from_surface(VL_BACKGROUND_ARGS) {
  CaptureNotAvailable("background_create_from_surface");
  r = RValue(-1.0);
}

// A background file by its extension, any other file as an image.
void action_replace_background(VL_BACKGROUND_ARGS) {
  const std::string file = GameFile(a[1].Str());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return ReportFunctionError("File does not exist.");
  CBackground* back = BackgroundArg(a[0]);
  if (!back) return ReportFunctionError("Trying to replace non-existing resource.");
  if (HasExtension(file, ".vlbck"))
    back->LoadFromBackgroundFile(file);
  else
    back->LoadFromFile(file, false, false);
}

#undef VL_BACKGROUND_ARGS

} // namespace

void Register_Function_Background() {
  RegisterFunction("background_name", background_name, 1);
  RegisterFunction("background_exists", background_exists, 1);
  RegisterFunction("background_get_name", background_name, 1);
  RegisterFunction("background_get_width", background_get_width, 1);
  RegisterFunction("background_get_height", background_get_height, 1);
  RegisterFunction("background_set_alpha_from_background", background_set_alpha_from_background, 2);
  RegisterFunction("background_create_from_screen", background_create_from_screen, 6);
  RegisterFunction("background_create_from_surface", background_create_from_surface, 7);
  RegisterFunction("background_create_color", background_create_color, 3);
  RegisterFunction("background_create_gradient", background_create_gradient, 5);
  RegisterFunction("background_add", background_add, 3);
  RegisterFunction("background_add_background", background_add_background, 1);
  RegisterFunction("background_replace", background_replace, 4);
  RegisterFunction("background_replace_background", background_replace_background, 2);
  RegisterFunction("background_delete", background_delete, 1);
  RegisterFunction("background_duplicate", background_duplicate, 1);
  RegisterFunction("background_assign", background_assign, 2);
  RegisterFunction("background_save", background_save, 2);
  RegisterFunction("action_replace_background", action_replace_background, 2);
}

} // namespace vl
