/*
 * Answers shape and collision questions about sprites and backgrounds by looking them up by index
 * in the runner's registries. Each mask test takes the instance's placement as an RMaskPlace,
 * rebuilds it as the sprite's RSpritePlace, and puts the caller's coordinates into the order the
 * sprite tests expect. Any index with no resource gives false, and on that false the output
 * arguments are left untouched.
 */
#include "runner/Runner_Images.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "runner/Runner_State.h"

#include <algorithm>

namespace vl {

namespace {

RSpritePlace PlaceOf(const RMaskPlace& place) {
  // Copies the stored bounding box field by field into the sprite place, together with image,
  // position, scale and angle.
  const RBounds& b = place.mp_bbox;
  return {place.mp_image,  {b.left, b.top, b.right, b.bottom},
          place.mp_x,      place.mp_y,
          place.mp_xscale, place.mp_yscale,
          place.mp_angle};
}

// The shape tests of instances take the corners in any order; the masks take them ordered.
RBox Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Example: corners (10, 5) and (2, 8) become the box (2, 5, 10, 8).
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

CImageShapes& ImageShapes() {
  return RunnerState().ru_shapes.Get();
}

bool CImageShapes::Shape(int32_t sprite, RSpriteShape& shape) const {
  const CSprite* spr = Sprites().Get(sprite);
  if (!spr) return false;
  // Sprite metrics are copied only after the sprite is found, so shape keeps its old contents
  // whenever this returns false.
  shape.ss_images = spr->Count();
  shape.ss_bbox = {spr->i_bbox.left, spr->i_bbox.top, spr->i_bbox.right, spr->i_bbox.bottom};
  shape.ss_xorigin = spr->i_xorig;
  shape.ss_yorigin = spr->i_yorig;
  shape.ss_width = spr->GetWidth();
  shape.ss_height = spr->GetHeight();
  return true;
}

bool CImageShapes::MaskPoint(const RMaskPlace& place, int32_t x, int32_t y) const {
  const CSprite* spr = Sprites().Get(place.mp_sprite);
  return spr && spr->CheckCollisionPoint(PlaceOf(place), x, y);
}

bool CImageShapes::MaskRectangle(const RMaskPlace& place, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) const {
  const CSprite* spr = Sprites().Get(place.mp_sprite);
  return spr && spr->CheckCollisionRectangle(PlaceOf(place), Ordered(x1, y1, x2, y2));
}

bool CImageShapes::MaskEllipse(const RMaskPlace& place, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2) const {
  const CSprite* spr = Sprites().Get(place.mp_sprite);
  return spr && spr->CheckCollisionEllipse(PlaceOf(place), Ordered(x1, y1, x2, y2));
}

bool CImageShapes::MaskLine(const RMaskPlace& place, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  const CSprite* spr = Sprites().Get(place.mp_sprite);
  // The ends are ordered by x and each y moves with its x, so the segment stays the same; for
  // example (10, 0)–(2, 4) becomes (2, 4)–(10, 0).
  if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
  return spr && spr->CheckCollisionLine(PlaceOf(place), x1, y1, x2, y2);
}

bool CImageShapes::MaskInstance(const RMaskPlace& place, const RMaskPlace& other) const {
  const CSprite* spr = Sprites().Get(place.mp_sprite);
  // Only the first sprite is checked here; the other sprite's lookup result is passed to
  // CheckCollision as it is.
  return spr && spr->CheckCollision(PlaceOf(place), Sprites().Get(other.mp_sprite), PlaceOf(other));
}

bool CImageShapes::Size(int32_t index, int32_t& width, int32_t& height) const {
  // Backgrounds are sized by index; width and height are written only when the background exists.
  const CBackground* back = Backgrounds().Get(index);
  if (!back) return false;
  width = back->GetWidth();
  height = back->GetHeight();
  return true;
}

} // namespace vl
