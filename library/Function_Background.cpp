/*
 * Script builtins that read, create, load, replace, save and capture backgrounds in the shared
 * Backgrounds() collection. Each builtin reads its arguments from an RCall, finds a background by
 * whole-number index through BackgroundArg or Exists, and answers through c.Return or c.Error. New
 * entries come from Add, or from AddLoaded, whose callback fills the new background and reports
 * whether that worked. ReplaceLoaded refills an existing index the same way. kBackgroundFunctions
 * binds each script name and argument spec to its function, and Register_Function_Background
 * passes that table to RegisterBuiltins.
 */
#include "library/Function_Background.h"

#include "data/Background_Class.h"
#include "image/Image_File.h"
#include "library/Resource_Image.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "script/Support_Report.h"

#include <filesystem>
#include <string>

namespace vl {

namespace {

// Looks up the argument's whole value as an index. The pointer is null when no background has that
// index, and each caller here tests it before use.
CBackground* BackgroundArg(const RValue& v) {
  return Backgrounds().Get(ArgumentWhole(v));
}

// The whole value is converted to 32 unsigned bits, so a colour passes through as its bit pattern.
uint32_t Colour(const RValue& v) {
  return uint32_t(ArgumentWhole(v));
}

// A result of -1 tells the script the index names no background; the height below does the same.
void background_get_width(RCall& c) {
  const CBackground* back = BackgroundArg(c.Arg(0));
  c.Return(back ? double(back->GetWidth()) : -1.0);
}

void background_get_height(RCall& c) {
  const CBackground* back = BackgroundArg(c.Arg(0));
  c.Return(back ? double(back->GetHeight()) : -1.0);
}

// Does nothing unless both indices exist, and returns no value either way.
void background_set_alpha_from_background(RCall& c) {
  CBackground* back = BackgroundArg(c.Arg(0));
  const CBackground* from = BackgroundArg(c.Arg(1));
  if (back && from) back->SetAlphaFromBackground(*from);
}

// A size beyond what image files may hold fails as a load would, rather than asking for gigabytes.
bool TooLarge(const RValue& w, const RValue& h) {
  // The cast makes the multiplication 64-bit, so 70000 by 70000 gives 4,900,000,000 rather than
  // overflowing before the comparison.
  return int64_t(ArgumentWhole(w)) * ArgumentWhole(h) > kMaxImagePixels;
}

void background_create_color(RCall& c) {
  // The size is checked before Add, so an oversized request leaves no new entry behind and the
  // script gets -1 in place of an index.
  if (TooLarge(c.Arg(0), c.Arg(1))) return void(c.Return(-1.0));
  const int32_t ind = Backgrounds().Add();
  Backgrounds().Get(ind)->CreateColor(c.Whole(0), c.Whole(1), Colour(c.Arg(2)));
  c.Return(double(ind));
}

void background_create_gradient(RCall& c) {
  if (TooLarge(c.Arg(0), c.Arg(1))) return void(c.Return(-1.0));
  const int32_t ind = Backgrounds().Add();
  Backgrounds().Get(ind)->CreateGradient(c.Whole(0), c.Whole(1), Colour(c.Arg(2)), Colour(c.Arg(3)),
                                         c.Whole(4));
  c.Return(double(ind));
}

void background_add(RCall& c) {
  // The two flags are removeback and smooth, as the table names them. AddLoaded's result goes back
  // to the script as a real.
  const std::string file = GameFile(c.Str(0));
  c.Return(double(Backgrounds().AddLoaded(
      [&](CBackground& back) { return back.LoadFromFile(file, c.Flag(1), c.Flag(2)); })));
}

void background_add_background(RCall& c) {
  const std::string file = GameFile(c.Str(0));
  c.Return(
      double(Backgrounds().AddLoaded([&](CBackground& back) { return back.LoadFromBackgroundFile(file); })));
}

void background_replace(RCall& c) {
  const int32_t ind = c.Whole(0);
  // An unknown index is a script error before any file is resolved, not a 0 result.
  if (!Backgrounds().Exists(ind)) return c.Error("Trying to replace non-existing background.");
  const std::string file = GameFile(c.Str(1));
  const bool loaded = Backgrounds().ReplaceLoaded(
      ind, [&](CBackground& back) { return back.LoadFromFile(file, c.Flag(2), c.Flag(3)); });
  // Returns 1 when the loader callback reported success and 0 when it did not.
  c.Return(loaded ? 1.0 : 0.0);
}

void background_replace_background(RCall& c) {
  const int32_t ind = c.Whole(0);
  if (!Backgrounds().Exists(ind)) return c.Error("Trying to replace non-existing background.");
  const std::string file = GameFile(c.Str(1));
  const bool loaded =
      Backgrounds().ReplaceLoaded(ind, [&](CBackground& back) { return back.LoadFromBackgroundFile(file); });
  c.Return(loaded ? 1.0 : 0.0);
}

void background_save(RCall& c) {
  const CBackground* back = BackgroundArg(c.Arg(0));
  // A missing background or an empty file name raises an error; success returns no value.
  if (!back) return c.Error("Trying to save non-existing background bitmap.");
  if (c.Str(1).empty()) return c.Error("Trying to save background bitmap to empty image file name.");
  SaveImage(back->i_bitmap, c.Str(1));
}

// A new background captured from the screen (surface -1) or a surface: x, y, w, h, removeback,
// smooth from argument first on.
void CreateCaptured(RCall& c, int32_t surface, int32_t first) {
  const std::unique_ptr<TBitmap32> image =
      Capture(surface, c.Whole(first), c.Whole(first + 1), c.Whole(first + 2), c.Whole(first + 3));
  // A null capture returns -1 and adds no background.
  if (!image) return c.Return(-1.0);
  c.Return(double(Backgrounds().AddLoaded([&](CBackground& back) {
    // removeback and smooth count as set only above 0.5, so 1 is true while 0.5 and 0 are false.
    back.CreateFromBitmap(*image, c.Real(first + 4) > 0.5, c.Real(first + 5) > 0.5);
    return true;
  })));
}

void background_create_from_screen(RCall& c) {
  // The screen has no id argument, so -1 stands for it and x starts at argument 0.
  CreateCaptured(c, -1, 0);
}
void background_create_from_surface(RCall& c) {
  // Argument 0 is the surface id, which shifts x, y, w, h and the flags to start at argument 1.
  CreateCaptured(c, c.Whole(0), 1);
}

// A background file by its extension, any other file as an image.
void action_replace_background(RCall& c) {
  const std::string file = GameFile(c.Str(1));
  std::error_code ec;
  // The error_code form keeps filesystem failures from throwing, and any such failure counts as a
  // missing file. The file is checked before the index.
  if (!std::filesystem::is_regular_file(file, ec)) return c.Error("File does not exist.");
  CBackground* back = BackgroundArg(c.Arg(0));
  if (!back) return c.Error("Trying to replace non-existing resource.");
  // The loaders' results are ignored, and nothing is returned to the script.
  if (HasExtension(file, ".vlbck"))
    back->LoadFromBackgroundFile(file);
  else
    back->LoadFromFile(file, false, false);
}

// Each entry holds the script name, the wrapped function and the argument spec. background_name
// and background_get_name share one function.
const RBuiltin kBackgroundFunctions[] = {
    {"background_name", Builtin<ResourceName<Backgrounds>>, "ind:resource"},
    {"background_exists", Builtin<ResourceExists<Backgrounds>>, "ind:resource"},
    {"background_get_name", Builtin<ResourceName<Backgrounds>>, "ind:resource"},
    {"background_get_width", Builtin<background_get_width>, "ind:resource"},
    {"background_get_height", Builtin<background_get_height>, "ind:resource"},
    {"background_set_alpha_from_background", Builtin<background_set_alpha_from_background>,
     "ind:resource, back:any"},
    {"background_create_from_screen", Builtin<background_create_from_screen>,
     "x, y, w, h, removeback, smooth"},
    {"background_create_from_surface", Builtin<background_create_from_surface>,
     "id, x, y, w, h, removeback, smooth"},
    {"background_create_color", Builtin<background_create_color>, "w:any, h:any, col:any"},
    {"background_create_gradient", Builtin<background_create_gradient>,
     "w:any, h:any, col1:any, col2:any, kind"},
    {"background_add", Builtin<background_add>, "fname:string, removeback:flag, smooth:flag"},
    {"background_add_background", Builtin<background_add_background>, "fname:string"},
    {"background_replace", Builtin<background_replace>,
     "ind:resource, fname:string, removeback:flag, smooth:flag"},
    {"background_replace_background", Builtin<background_replace_background>, "ind:resource, fname:string"},
    {"background_delete", Builtin<ResourceDelete<Backgrounds, "background">>, "ind:resource"},
    {"background_duplicate", Builtin<ResourceDuplicate<Backgrounds, "background">>, "ind:resource"},
    {"background_assign", Builtin<ResourceAssign<Backgrounds, "background">>, "ind:resource, back"},
    {"background_save", Builtin<background_save>, "ind:resource, fname:string"},
    {"action_replace_background", Builtin<action_replace_background>, "arg0:any, arg1:string"},
};

} // namespace

void Register_Function_Background() {
  RegisterBuiltins(kBackgroundFunctions);
}

} // namespace vl
