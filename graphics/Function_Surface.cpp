/*
 * Script functions over surfaces, which are looked up by number through Surface_Get and carry a
 * size (w, h) and a texture (tex). Handlers that act on a surface report a missing one through
 * SurfaceArg and then do nothing, while the getters return -1 without a report. The draw_surface
 * family draws the surface's texture with the GR_Draw_ calls, converting rotations from degrees
 * with Radians and target sizes into scales. Reading back goes through Surface_Read, which returns
 * a bitmap or null, and is shared by surface_getpixel and saving.
 */
#include "graphics/Function_Surface.h"

#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Image_Draw.h"
#include "library/Resource_Image.h"
#include "script/Builtin.h"
#include "script/Code_Error.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// The surface of argument 0, reported when missing.
const RSurface* SurfaceArg(const RCall& c, int32_t arg = 0) {
  // arg picks which argument holds the number, so the copy functions can check their source at
  // argument 3 with the same report.
  const RSurface* surface = Surface_Get(c.Whole(arg));
  if (!surface) ReportFunctionError("Trying to use non-existing surface.");
  return surface;
}

void surface_create(RCall& c) {
  // The new surface's number is returned as a number.
  c.Return(double(Surface_Create(c.Whole(0), c.Whole(1))));
}
void surface_free(RCall& c) {
  // The surface is checked first only so that a missing one is reported; Surface_Free is not
  // reached in that case.
  if (SurfaceArg(c)) Surface_Free(c.Whole(0));
}
void surface_exists(RCall& c) {
  c.Return(Surface_Exists(c.Whole(0)) ? 1.0 : 0.0);
}
void surface_get_width(RCall& c) {
  const RSurface* surface = Surface_Get(c.Whole(0));
  // A missing surface gives -1 and no report, unlike the drawing functions.
  c.Return(surface ? double(surface->w) : -1.0);
}
void surface_get_height(RCall& c) {
  const RSurface* surface = Surface_Get(c.Whole(0));
  c.Return(surface ? double(surface->h) : -1.0);
}
void surface_get_texture(RCall& c) {
  const RSurface* surface = Surface_Get(c.Whole(0));
  c.Return(surface ? double(surface->tex) : -1.0);
}
void surface_set_target(RCall& c) {
  // Surface_SetTarget's success becomes 1 or 0.
  c.Return(Surface_SetTarget(c.Whole(0)) ? 1.0 : 0.0);
}
void surface_reset_target(RCall& c) {
  c.Return(Surface_ResetTarget() ? 1.0 : 0.0);
}

// The draw_surface family: the background drawers' rules with the surface's texture.
void draw_surface(RCall& c) {
  if (const RSurface* s = SurfaceArg(c)) GR_Draw_Simple(s->tex, c.Real(1), c.Real(2));
}
void draw_surface_ext(RCall& c) {
  // The rotation at argument 5 is in degrees and is turned into radians here; colour and alpha are
  // arguments 6 and 7.
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Transformed(s->tex, c.Real(1), c.Real(2), c.Real(3), c.Real(4), Radians(c.Real(5)), 0, 0,
                        c.Whole(6), c.Real(7));
}
void draw_surface_part(RCall& c) {
  // Rotation 0, scale 1, white and alpha 1 make this the plain form of draw_surface_part_ext.
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Part(s->tex, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), 1, 1, 0, kWhite,
                 1);
}
void draw_surface_part_ext(RCall& c) {
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Part(s->tex, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7),
                 c.Real(8), 0, c.Whole(9), c.Real(10));
}
void draw_surface_general(RCall& c) {
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_General(s->tex, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7),
                    c.Real(8), Radians(c.Real(9)), c.Whole(10), c.Whole(11), c.Whole(12), c.Whole(13),
                    c.Real(14));
}
void draw_surface_stretched(RCall& c) {
  // The target size becomes a scale by dividing by the surface's size: w 200 on a surface 100
  // pixels wide gives xscale 2.
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Transformed(s->tex, c.Real(1), c.Real(2), c.Real(3) / s->w, c.Real(4) / s->h, 0, 0, 0, kWhite, 1);
}
void draw_surface_stretched_ext(RCall& c) {
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Transformed(s->tex, c.Real(1), c.Real(2), c.Real(3) / s->w, c.Real(4) / s->h, 0, 0, 0, c.Whole(5),
                        c.Real(6));
}
void draw_surface_tiled(RCall& c) {
  // Tiles over the room's area from RoomArea, starting at 0,0, as background tiling does.
  double w, h;
  RoomArea(w, h);
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Tiled(s->tex, c.Real(1), c.Real(2), 1, 1, 0, 0, true, true, 0, 0, w, h, kWhite, 1);
}
void draw_surface_tiled_ext(RCall& c) {
  double w, h;
  RoomArea(w, h);
  if (const RSurface* s = SurfaceArg(c))
    GR_Draw_Tiled(s->tex, c.Real(1), c.Real(2), c.Real(3), c.Real(4), 0, 0, true, true, 0, 0, w, h,
                  c.Whole(5), c.Real(6));
}

void surface_getpixel(RCall& c) {
  if (!SurfaceArg(c)) return;
  // Reads the single pixel at x, y as a 1-by-1 bitmap; its one entry, s_data[0], is turned into a
  // colour by PixelColor.
  const std::unique_ptr<TBitmap32> pixel = Surface_Read(c.Whole(0), c.Whole(1), c.Whole(2), 1, 1);
  const int32_t x = c.Whole(1), y = c.Whole(2);
  // A read outside the surface fails: the cut rectangle would be another pixel.
  if (!pixel || x < 0 || y < 0) return c.Return(0.0);
  c.Return(double(PixelColor(pixel->s_data[0])));
}

// PNG keeps the surface's alpha, unless every pixel is clear: then all are opaque.
void SavePart(RCall& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  // A missing surface or an empty file name is reported; a failed read returns quietly with
  // nothing saved.
  if (!SurfaceArg(c)) return;
  const std::string_view file = c.Str(1);
  if (file.empty()) return ReportFunctionError("Trying to save surface to empty image file name.");
  std::unique_ptr<TBitmap32> image = Surface_Read(c.Whole(0), x, y, w, h);
  if (!image) return;
  // The top byte of each 32-bit pixel holds alpha. If every pixel's top byte is zero, setting it
  // to 0xFF keeps the colours visible in the saved file.
  if (std::all_of(image->s_data.begin(), image->s_data.end(), [](uint32_t p) { return (p >> 24) == 0; }))
    for (uint32_t& p : image->s_data) p |= 0xFF000000u;
  SaveImage(*image, file);
}
void surface_save(RCall& c) {
  // Saves the whole surface. A missing one gives a 0-by-0 part, and SavePart then reports it.
  const RSurface* s = Surface_Get(c.Whole(0));
  SavePart(c, 0, 0, s ? s->w : 0, s ? s->h : 0);
}
void surface_save_part(RCall& c) {
  SavePart(c, c.Whole(2), c.Whole(3), c.Whole(4), c.Whole(5));
}

void surface_copy(RCall& c) {
  // The source is checked first and both checks always run, so with both surfaces missing the
  // source is reported before the destination.
  const RSurface* src = SurfaceArg(c, 3);
  if (SurfaceArg(c) && src)
    Surface_CopyPart(c.Whole(0), c.Whole(1), c.Whole(2), c.Whole(3), 0, 0, src->w, src->h);
}
void surface_copy_part(RCall& c) {
  // Here && stops at a missing destination, so the source is reported only when the destination
  // exists. The source rectangle is arguments 4-7.
  if (SurfaceArg(c) && SurfaceArg(c, 3))
    Surface_CopyPart(c.Whole(0), c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4), c.Whole(5), c.Whole(6),
                     c.Whole(7));
}

const RBuiltin kSurfaceFunctions[] = {
    {"surface_create", Builtin<surface_create>, "w, h"},
    {"surface_free", Builtin<surface_free>, "id"},
    {"surface_exists", Builtin<surface_exists>, "id"},
    {"surface_get_width", Builtin<surface_get_width>, "id"},
    {"surface_get_height", Builtin<surface_get_height>, "id"},
    {"surface_get_texture", Builtin<surface_get_texture>, "id"},
    {"surface_set_target", Builtin<surface_set_target>, "id"},
    {"surface_reset_target", Builtin<surface_reset_target>, ""},
    {"draw_surface", Builtin<draw_surface>, "id, x, y"},
    {"draw_surface_ext", Builtin<draw_surface_ext>, "id, x, y, xscale, yscale, rot, color, alpha"},
    {"draw_surface_part", Builtin<draw_surface_part>, "id, left, top, width, height, x, y"},
    {"draw_surface_part_ext", Builtin<draw_surface_part_ext>,
     "id, left, top, width, height, x, y, xscale, yscale, color, alpha"},
    {"draw_surface_general", Builtin<draw_surface_general>,
     "id, left, top, width, height, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha"},
    {"draw_surface_stretched", Builtin<draw_surface_stretched>, "id, x, y, w, h"},
    {"draw_surface_stretched_ext", Builtin<draw_surface_stretched_ext>, "id, x, y, w, h, color, alpha"},
    {"draw_surface_tiled", Builtin<draw_surface_tiled>, "id, x, y"},
    {"draw_surface_tiled_ext", Builtin<draw_surface_tiled_ext>, "id, x, y, xscale, yscale, color, alpha"},
    {"surface_getpixel", Builtin<surface_getpixel>, "id, x, y"},
    {"surface_save", Builtin<surface_save>, "id, fname:string"},
    {"surface_save_part", Builtin<surface_save_part>, "id, fname:string, x, y, w, h"},
    {"surface_copy", Builtin<surface_copy>, "destination, x, y, source"},
    {"surface_copy_part", Builtin<surface_copy_part>, "destination, x, y, source, xs, ys, ws, hs"},
};

} // namespace

void Register_Function_Surface() {
  RegisterBuiltins(kSurfaceFunctions);
}

} // namespace vl
