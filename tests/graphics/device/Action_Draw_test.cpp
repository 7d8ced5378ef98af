// The drawing actions on a recording device: where each one draws with and without the relative
// flag, the colours of the health bar's codes, the lives drawn as images, the texts the text
// actions draw, and the messages for missing sprites and backgrounds.
#include "data/Font_Class.h"
#include "graphics/Action_Draw.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "world/Instance_Class.h"
#include "world/Variable_World.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vl::test {
namespace {

// Keeps each reported error text, cut to what follows its last line break, so tests can compare
// the messages without anything printed before them.
class ErrorLog final : public CErrorSink {
public:
  bool Report(const std::string& text, bool) override {
    // When there is no line break, rfind gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept.
    texts.push_back(text.substr(text.rfind('\n') + 1));
    return true;
  }
  std::vector<std::string> texts;
};

// Left, top, right and bottom of the vertices of one draw.
struct RBounds {
  double l, t, r, b;
};

class ActionDraw : public DrawTest {
protected:
  // The draw actions are registered once per process through the static. Self stands at (100, 50),
  // so any relative case lands 100 right and 50 down of its plain one. The log is cleared of
  // whatever Start drew.
  void SetUp() override {
    static const bool registered = (Register_Action_Draw(), true);
    (void)registered;
    Start(true, 200, 120);
    self.i_x = 100, self.i_y = 50;
    log.draws.clear();
  }
  // Calls the action as an action list does, with the relative flag given.
  void Act(const std::string& name, std::vector<RValue> args, bool relative = false) {
    // An ASSERT here returns only from Act, not from the test, so a missing action shows up in the
    // test as an empty log.
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(name));
    ASSERT_TRUE(f && f->f_routine) << name;
    // The cases must give exactly the number of arguments the action takes. They are then padded
    // to 16 slots, as the routine reads from a fixed array.
    EXPECT_EQ(int32_t(args.size()), f->f_argnumb) << name;
    args.resize(16);
    RValue result;
    // The relative flag is reset after the call so that later actions and Text_Draw calls are not
    // shifted by it.
    PlayState().ps_argumentrelative = relative;
    f->f_routine(&self, &self, f->f_argnumb, result, args.data());
    PlayState().ps_argumentrelative = false;
  }
  static RBounds Bounds(const RDraw& draw) {
    // Starts inverted so that the first vertex sets all four sides; a draw with no vertices keeps
    // these values.
    RBounds b{1e9, 1e9, -1e9, -1e9};
    for (const RVertex& v : draw.dw_vertices)
      b = {std::min(b.l, double(v.x)), std::min(b.t, double(v.y)), std::max(b.r, double(v.x)),
           std::max(b.b, double(v.y))};
    return b;
  }
  static std::vector<uint32_t> Colours(const RDraw& draw) {
    std::vector<uint32_t> colours;
    for (const RVertex& v : draw.dw_vertices) colours.push_back(v.colour);
    return colours;
  }

  // What one call drew.
  std::vector<RDraw> Drawn(const std::function<void()>& draw) {
    // Clearing before and after keeps the result to the draws of this one call and leaves the log
    // empty for the next.
    log.draws.clear();
    draw();
    std::vector<RDraw> draws = std::move(log.draws);
    log.draws.clear();
    return draws;
  }

  // Passed as both self and other to every action.
  CInstance self;
};

// Each relative case is its plain case moved by (100, 50). For example, the rectangle from (10,
// 20) to (30, 40) becomes (110, 70) to (130.01, 90.01). Right and bottom edges reach a hundredth
// past the given corner.
TEST_F(ActionDraw, RelativePositionsAreOffsetsFromSelf) {
  const int32_t spr = Sprite(4, 4, {0xFFFF0000u}, 1, 1);
  const int32_t back = Background(TBitmap32(8, 6, 0xFF00FF00u));
  struct RCase {
    const char* action;
    std::vector<RValue> args;
    bool relative;
    RBounds first; // of the first thing drawn
  };
  const RCase cases[] = {
      {"action_draw_rectangle", {10, 20, 30, 40, 0}, false, {10, 20, 30.01, 40.01}},
      {"action_draw_rectangle", {10, 20, 30, 40, 1}, true, {110, 70, 130.01, 90.01}},
      {"action_draw_gradient_hor", {30, 40, 10, 20, 0, 0}, true, {110, 70, 130.01, 90.01}},
      {"action_draw_gradient_vert", {10, 20, 30, 40, 0, 0}, false, {10, 20, 30.01, 40.01}},
      {"action_draw_ellipse", {-10, -5, 10, 5, 0}, true, {90, 45, 110, 55}},
      {"action_draw_ellipse_gradient", {0, 0, 20, 10, 0, 0}, false, {0, 0, 20, 10}},
      {"action_draw_line", {1, 2, 3, 4}, true, {101.01, 52.01, 103.01, 54.01}},
      {"action_draw_line", {1, 2, 3, 4}, false, {1.01, 2.01, 3.01, 4.01}},
      {"action_draw_arrow", {0, 0, 20, 0, 4}, true, {100.01, 50.01, 120.01, 50.01}},
      {"action_draw_sprite", {double(spr), 5, 6, 0}, true, {103.5, 54.5, 107.5, 58.5}},
      {"action_draw_sprite", {double(spr), 5, 6, 0}, false, {3.5, 4.5, 7.5, 8.5}},
      {"action_draw_background", {double(back), -3, 2, 0}, true, {96.5, 51.5, 104.5, 57.5}},
      {"action_draw_health", {0, 0, 10, 4, 1, 0}, true, {100, 50, 110.01, 54.01}},
      {"action_draw_life_images", {2, 3, double(spr)}, true, {100.5, 51.5, 104.5, 55.5}},
  };
  // With one life, the life-images case draws at least one image.
  GameVariables().gv_lives = 1;
  for (const RCase& c : cases) {
    log.draws.clear();
    Act(c.action, c.args, c.relative);
    ASSERT_FALSE(log.draws.empty()) << c.action;
    // Only the first draw is checked, since some actions also draw borders or further tiles.
    const RBounds b = Bounds(log.draws.front());
    const std::string what = std::string(c.action) + (c.relative ? " relative" : "");
    EXPECT_NEAR(b.l, c.first.l, 1e-3) << what;
    EXPECT_NEAR(b.t, c.first.t, 1e-3) << what;
    EXPECT_NEAR(b.r, c.first.r, 1e-3) << what;
    EXPECT_NEAR(b.b, c.first.b, 1e-3) << what;
  }
}

// Game colours are 0xBBGGRR and drawn vertices are 0xAARRGGBB. So 0x0000FF becomes 0xFFFF0000, and
// with alpha 0.5 the gradient colour 0x00FF00 becomes 0x8000FF00. The alpha is set only after the
// rectangles, so they stay opaque.
TEST_F(ActionDraw, ShapesTakeTheDrawingColourAndGradientsTheirOwnWithItsAlpha) {
  Act("action_color", {0x0000FF});
  EXPECT_EQ(DrawState().dr_color, 0x0000FF);
  Act("action_draw_rectangle", {0, 0, 5, 5, 0});
  Act("action_draw_rectangle", {0, 0, 5, 5, 1});
  Draw_SetAlpha(0.5);
  Act("action_draw_gradient_hor", {0, 0, 5, 5, 0x00FF00, 0xFF0000});
  Act("action_draw_gradient_vert", {0, 0, 5, 5, 0x00FF00, 0xFF0000});
  Act("action_draw_ellipse_gradient", {0, 0, 8, 8, 0xFFFFFF, 0});
  // A last argument of 0 fills the rectangle as a fan, and 1 draws only its outline as a line
  // strip.
  ASSERT_EQ(log.draws.size(), 5u);
  EXPECT_EQ(log.draws[0].dw_primitive, TPrimitive::TriangleFan);
  EXPECT_EQ(Colours(log.draws[0]), std::vector<uint32_t>(4, 0xFFFF0000u));
  EXPECT_EQ(log.draws[1].dw_primitive, TPrimitive::LineStrip);
  const uint32_t green = 0x8000FF00u, blue = 0x800000FFu;
  // The horizontal gradient puts its first colour on the left vertices (first and last). The
  // vertical one puts it on the top two.
  EXPECT_EQ(Colours(log.draws[2]), (std::vector<uint32_t>{green, blue, blue, green}));
  EXPECT_EQ(Colours(log.draws[3]), (std::vector<uint32_t>{green, green, blue, blue}));
  EXPECT_EQ(log.draws[4].dw_vertices.front().colour, 0x80FFFFFFu); // the centre
  EXPECT_EQ(log.draws[4].dw_vertices.back().colour, 0x80000000u);  // the rim
}

// A back code with a colour gives four draws: the back, its black border, the bar and the bar's
// border. With -1 (none), only the bar and its border are drawn. Bar code 0 at health 50 gives
// 0xFF808000, half of red and half of green. Out-of-range codes such as 18 and -1 are drawn as
// code 0.
TEST_F(ActionDraw, HealthBarCodes) {
  struct RCase {
    int32_t back, bar;
    double health;
    int32_t backcolor; // game colour, -1 none
    uint32_t barcolor; // 0xAARRGGBB as drawn
  };
  const RCase cases[] = {
      {0, 0, 100, -1, 0xFF00FF00u},        {1, 0, 0, 0x000000, 0xFFFF0000u},
      {2, 0, 50, 0x808080, 0xFF808000u},   {3, 1, 100, 0xC0C0C0, 0xFFFFFFFFu},
      {4, 1, 0, 0xFFFFFF, 0xFF000000u},    {5, 2, 80, 0x000080, 0xFF000000u},
      {6, 3, 80, 0x008000, 0xFF808080u},   {7, 4, 10, 0x008080, 0xFFC0C0C0u},
      {8, 6, 10, 0x800000, 0xFF800000u},   {9, 11, 60, 0x800080, 0xFF008080u},
      {10, 12, 60, 0x808000, 0xFFFF0000u}, {11, 13, 60, 0x0000FF, 0xFF00FF00u},
      {12, 14, 60, 0x00FF00, 0xFFFFFF00u}, {13, 15, 60, 0x00FFFF, 0xFF0000FFu},
      {14, 16, 60, 0xFF0000, 0xFFFF00FFu}, {15, 17, 60, 0xFF00FF, 0xFF00FFFFu},
      {16, 0, 100, 0xFFFF00, 0xFF00FF00u}, {17, 18, 100, -1, 0xFF00FF00u},
      {-1, -1, 0, -1, 0xFFFF0000u},
  };
  for (const RCase& c : cases) {
    EXPECT_EQ(HealthBackColor(c.back), c.backcolor) << c.back;
    log.draws.clear();
    GameVariables().gv_health = c.health;
    Act("action_draw_health", {0, 0, 100, 10, double(c.back), double(c.bar)});
    const bool back = c.backcolor >= 0;
    ASSERT_EQ(log.draws.size(), back ? 4u : 2u) << c.back << " " << c.bar;
    if (back) {
      EXPECT_EQ(log.draws[0].dw_vertices[0].colour, VertexColor(c.backcolor, 1)) << c.back;
      EXPECT_EQ(log.draws[1].dw_vertices[0].colour, 0xFF000000u); // its border
    }
    const RDraw& bar = log.draws[back ? 2 : 0];
    EXPECT_EQ(bar.dw_vertices[0].colour, c.barcolor) << c.back << " " << c.bar;
    // The bar spans 100 units for health 0 to 100, so its right edge equals the health plus the
    // hundredth.
    EXPECT_NEAR(Bounds(bar).r, c.health + 0.01, 1e-3); // whole right edges reach a hundredth further
    EXPECT_EQ(log.draws.back().dw_primitive, TPrimitive::LineStrip); // the bar's border
  }
}

// A negative count draws nothing, and two billion lives are capped at 1000 images. Image i starts
// at 10 + 6i less half a unit, and each image uses frame 0 of the sprite.
TEST_F(ActionDraw, OneImageOfTheSpritePerLife) {
  const int32_t spr = Sprite(6, 4, {0xFFFF0000u, 0xFF00FF00u});
  struct RCase {
    int32_t lives;
    size_t images;
  };
  for (const RCase c : {RCase{3, 3}, RCase{0, 0}, RCase{-1, 0}, RCase{2000000000, 1000}}) {
    log.draws.clear();
    GameVariables().gv_lives = c.lives;
    Act("action_draw_life_images", {10, 20, double(spr)});
    ASSERT_EQ(log.draws.size(), c.images) << c.lives;
    for (size_t i = 0; i < std::min<size_t>(c.images, 3); ++i) {
      EXPECT_NEAR(Bounds(log.draws[i]).l, 10 + 6 * double(i) - 0.5, 1e-3);
      EXPECT_EQ(log.draws[i].dw_texture, SpriteTexture(spr, 0));
    }
  }
}

// A negative subimage takes self's image index, 2.7, which gives frame 2.
TEST_F(ActionDraw, SubimageBelowZeroIsSelfsImage) {
  const int32_t spr = Sprite(4, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  self.i_imageindex = 2.7;
  Act("action_draw_sprite", {double(spr), 0, 0, -1});
  Act("action_draw_sprite", {double(spr), 0, 0, 1});
  ASSERT_EQ(log.draws.size(), 2u);
  EXPECT_EQ(log.draws[0].dw_texture, SpriteTexture(spr, 2));
  EXPECT_EQ(log.draws[1].dw_texture, SpriteTexture(spr, 1));
}

TEST_F(ActionDraw, TiledBackgroundsCoverTheRoom) {
  const int32_t back = Background(TBitmap32(50, 40, 0xFF00FF00u));
  Act("action_draw_background", {double(back), 10, 0, 1});
  // 200 × 120 from x 10: columns from -40 to 160, rows from 0 to 80.
  EXPECT_EQ(log.draws.size(), 5u * 3u);
}

// A font whose glyphs lie at different places of its atlas, so that the texture coordinates of a
// drawn text tell its characters apart.
int32_t DistinctFont() {
  // Character c sits in atlas column c - 32, one pixel wide and eight high, so every character
  // from 32 to 127 has its own texture coordinates in the 128 by 8 atlas.
  const int32_t index = Fonts().Add();
  CFont& f = *Fonts().Get(index);
  f.s_name = "distinct";
  f.s_first = 32, f.s_last = 127;
  f.s_bw = 128, f.s_bh = 8;
  f.s_bytes.assign(size_t(f.s_bw) * size_t(f.s_bh), 255);
  for (int32_t c = 32; c <= 127; ++c) f.s_x[size_t(c)] = c - 32, f.s_w[size_t(c)] = 1, f.s_h[size_t(c)] = 8;
  for (int32_t c = 32; c <= 127; ++c) f.s_shift[size_t(c)] = 4;
  f.s_FontHeight = 8;
  f.InitTexture();
  return index;
}

// Compares texture, vertex count and every vertex's position, texture coordinates and colour
// exactly; the primitive is not compared.
bool SameDraws(const std::vector<RDraw>& a, const std::vector<RDraw>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].dw_texture != b[i].dw_texture || a[i].dw_vertices.size() != b[i].dw_vertices.size())
      return false;
    for (size_t j = 0; j < a[i].dw_vertices.size(); ++j) {
      const RVertex &v = a[i].dw_vertices[j], &w = b[i].dw_vertices[j];
      if (v.x != w.x || v.y != w.y || v.u != w.u || v.v != w.v || v.colour != w.colour) return false;
    }
  }
  return true;
}

TEST_F(ActionDraw, TextActionsDrawTheirTextAtTheirPlace) {
  Text_SetFont(DistinctFont());
  GameVariables().gv_score = 30;
  GameVariables().gv_lives = -1;
  struct RCase {
    const char* action;
    std::vector<RValue> args;
    bool relative;
    const char* text; // drawn at (10, 20), or at (110, 70) when relative
  };
  const RCase cases[] = {
      {"action_draw_variable", {12.0, 10, 20}, false, "12"},
      {"action_draw_variable", {3.14159, 10, 20}, false, "3.14"},
      {"action_draw_variable", {-2.5, 10, 20}, false, "-2.50"},
      {"action_draw_variable", {2.999, 10, 20}, false, "3.00"},
      {"action_draw_variable", {0.5, 10, 20}, false, "0.50"},
      {"action_draw_variable", {1e6, 10, 20}, false, "1000000"},
      {"action_draw_variable", {-0.0, 10, 20}, false, "0"},
      {"action_draw_variable", {-7.0, 10, 20}, true, "-7"},
      {"action_draw_variable", {RValue(std::string_view("4.5 apples")), 10, 20}, false, "4.5 apples"},
      {"action_draw_text", {RValue(std::string_view("Hello#there")), 10, 20}, true, "Hello#there"},
      {"action_draw_text", {1.25, 10, 20}, false, "1.25"},
      {"action_draw_score", {10, 20, RValue(std::string_view("Score: "))}, false, "Score: 30"},
      {"action_draw_life", {10, 20, RValue(std::string_view("Lives "))}, true, "Lives -1"},
  };
  for (const RCase& c : cases) {
    const std::vector<RDraw> acted = Drawn([&] { Act(c.action, c.args, c.relative); });
    const double x = c.relative ? 110 : 10, y = c.relative ? 70 : 20;
    const std::vector<RDraw> expected = Drawn([&] { Text_Draw(x, y, c.text, -1, -1); });
    EXPECT_FALSE(acted.empty()) << c.action << " " << c.text;
    EXPECT_TRUE(SameDraws(acted, expected)) << c.action << " " << c.text;
  }
  // Another text is told apart.
  EXPECT_FALSE(SameDraws(Drawn([&] {
                           Act("action_draw_variable", {3.14159, 10, 20});
                         }),
                         Drawn([&] { Text_Draw(10, 20, "3.15", -1, -1); })));
  const std::vector<RDraw> turned = Drawn([&] {
    Act("action_draw_text_transformed", {RValue(std::string_view("ab")), 1, 2, 2, 3, 90}, true);
  });
  // Only the position is shifted by self, from (1, 2) to (101, 52); the scales 2 and 3 and the
  // angle 90 pass through unchanged.
  EXPECT_TRUE(SameDraws(turned, Drawn([&] { Text_DrawTransformed(101, 52, "ab", -1, -1, 2, 3, 90); })));
}

TEST_F(ActionDraw, FontSetsTheFontAndTheHorizontalAlignment) {
  const int32_t font = DistinctFont();
  Act("action_font", {double(font), 2});
  EXPECT_EQ(TextState().ts_font, font);
  EXPECT_EQ(TextState().ts_halign, 2);
  Act("action_font", {-1, 1});
  EXPECT_EQ(TextState().ts_font, -1);
  EXPECT_EQ(TextState().ts_halign, 1);
  // An alignment out of range, here 5, falls back to 0.
  Act("action_font", {double(font), 5});
  EXPECT_EQ(TextState().ts_halign, 0);
}

TEST_F(ActionDraw, MissingSpritesAndBackgroundsAreReported) {
  // The log is local, so the sink is removed again before the test ends and nothing reports into
  // it once it is gone.
  ErrorLog errors;
  SetErrorSink(&errors);
  Act("action_draw_sprite", {7, 0, 0, 0});
  Act("action_draw_background", {-1, 0, 0, 1});
  Act("action_draw_life_images", {0, 0, 3});
  SetErrorSink(nullptr);
  // Each missing resource is reported once, in call order. Life images report a missing sprite as
  // well.
  EXPECT_EQ(errors.texts, (std::vector<std::string>{"Trying to draw a non-existing sprite.",
                                                    "Trying to draw a non-existing background.",
                                                    "Trying to draw a non-existing sprite."}));
  // No action draws anything when its resource is missing.
  EXPECT_TRUE(log.draws.empty());
}

} // namespace
} // namespace vl::test
