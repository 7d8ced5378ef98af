// Sprites and backgrounds from a project's image files: vlpack's reader and writer, read back by
// the game-data loader, and precise collisions of instances through the sprite table.
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "runner/Runner_Images.h"
#include "tests/support/Test_Support.h"
#include "tests/world/World_Test_Support.h"
#include "tools/writer/Project_Reader.h"
#include "world/Instance_Class.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl {
namespace {

// Fixture that gives each test a scratch directory holding two PNGs, strip.png and back.png. Read
// writes the test's JSON there as game.json, and the world is reset before and after each test.
class ProjectImages : public testing::Test {
protected:
  void SetUp() override {
    test::ResetWorld();
    // An 8 x 8 frame on green with a red 4 x 4 square in its top-left corner, the square's own
    // bottom-right pixel green too; twice side by side.
    TBitmap32 strip(16, 8, 0xFF00FF00u);
    // Rows 0..3 of each 8-pixel frame are painted red where x % 8 < 4, except local (3, 3). For
    // example x = 11 gives 11 % 8 = 3, so (11, 3) stays green.
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 16; ++x)
        if ((x % 8) < 4 && !((x % 8) == 3 && y == 3)) strip.SetPixel(x, y, 0xFFFF0000u);
    Write("strip.png", strip);
    // A plain 5 x 3 background. Only its width is checked, so its colour has no role in the tests.
    Write("back.png", TBitmap32(5, 3, 0xFF123456u));
  }
  void TearDown() override { test::ResetWorld(); }

  // Encodes the bitmap as PNG and writes the bytes unchanged to dir/name, replacing any earlier
  // file of that name.
  void Write(const std::string& name, const TBitmap32& bmp) {
    const std::vector<uint8_t> png = BitmapToPng(bmp);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }
  // Each call overwrites game.json, so ReadProject sees only this call's JSON. It returns
  // ReadProject's result, and error carries its message.
  bool Read(const std::string& json, RGameProject& project, std::string& error) {
    std::ofstream(dir / "game.json") << json;
    return ReadProject(dir.Path().string(), project, error);
  }
  test::TScratchDir dir;
};

TEST_F(ProjectImages, SpritesAndBackgroundsLoadWithTheirMasks) {
  RGameProject project;
  std::string error;
  // Sprite 0 cuts strip.png into two frames. The null entry keeps slot 1 empty. Sprite 2 names its
  // image through a "files" list and gives its mask box outright.
  ASSERT_TRUE(Read(R"({
    "sprites": [
      {"name": "spr_square", "file": "strip.png", "frames": 2, "origin": [2, 2], "remove_background": true},
      null,
      {"name": "spr_box", "files": ["strip.png"],
       "mask": {"kind": "rectangle", "separate": true, "bbox": [1, 2, 3, 4]}}
    ],
    "backgrounds": [{"name": "bck_plain", "file": "back.png"}],
    "room_order": [0], "rooms": [{"name": "r"}]
  })",
                   project, error))
      << error;
  ASSERT_TRUE(test::LoadProject(project));
  // The count includes the empty slot left by null, which Exists reports as absent.
  ASSERT_EQ(Sprites().Count(), 3);
  EXPECT_FALSE(Sprites().Exists(1));
  const CSprite& square = *Sprites().Get(Sprites().Find("spr_square"));
  // The 16-pixel strip split into 2 frames gives frames 8 wide.
  EXPECT_EQ(square.Count(), 2);
  EXPECT_EQ(square.GetWidth(), 8);
  EXPECT_EQ(square.i_xorig, 2);
  // Once the green is removed, only the red square is left to bound, so the box covers columns and
  // rows 0..3.
  EXPECT_EQ(square.i_bbox, (RBox{0, 0, 3, 3}));
  EXPECT_EQ(square.i_bitmap[1].GetPixel(6, 6) >> 24, 0u); // the green background was removed
  const CSprite& box = *Sprites().Get(2);
  EXPECT_TRUE(box.i_sepmasks);
  // The rectangle mask keeps the bbox written in the JSON rather than one found from the pixels.
  EXPECT_EQ(box.i_bbox, (RBox{1, 2, 3, 4}));
  ASSERT_EQ(Backgrounds().Count(), 1);
  EXPECT_EQ(Backgrounds().Get(0)->GetWidth(), 5);
  EXPECT_EQ(Backgrounds().Find("bck_plain"), 0);
}

TEST_F(ProjectImages, InstancesCollidePreciselyThroughTheSpriteTable) {
  RGameProject project;
  std::string error;
  // No origin is given, so the sprite's origin is (0, 0) and an instance's position is its
  // top-left pixel.
  ASSERT_TRUE(Read(R"({
    "sprites": [{"name": "spr_square", "file": "strip.png", "frames": 2, "remove_background": true}],
    "room_order": [0], "rooms": [{"name": "r"}]
  })",
                   project, error))
      << error;
  ASSERT_TRUE(test::LoadProject(project));
  // Points the sprite-shape lookup used by collision tests at ImageShapes before the instances
  // take a sprite.
  SetSpriteShapes(&ImageShapes());
  // a is placed at (10, 10) and b at (13, 13).
  CInstance a(100001, -1, 10, 10), b(100002, -1, 13, 13);
  a.SetSpriteIndex(0);
  b.SetSpriteIndex(0);
  // The box is x + bbox right, 10 + 3 = 13.
  EXPECT_EQ(a.i_bbox.right, 13);
  // The boxes share only (13, 13), which is a's missing corner.
  EXPECT_TRUE(a.Collision_Instance(b, false));
  EXPECT_FALSE(a.Collision_Instance(b, true));
  b.SetPosition(12, 12);
  // At (12, 12), b's red pixel (0, 0) lands on a's local (2, 2), which is red.
  EXPECT_TRUE(a.Collision_Instance(b, true));
  EXPECT_FALSE(a.Collision_Point(true, 13, 13));
  // (13, 12) is a's local (3, 2), which is red; (13, 13) is local (3, 3), which is not.
  EXPECT_TRUE(a.Collision_Point(true, 13, 12));
  // Scaled by 2, the square reaches 17; turned by 180 degrees about its origin, it lies to the left.
  a.SetImageScaleX(2);
  // With scale 2, local column 3 covers 16..17, so (17, 10) is in row 0 of the red square.
  EXPECT_TRUE(a.Collision_Point(true, 17, 10));
  a.SetImageScaleX(1);
  a.SetImageAngle(180);
  // Turned by 180 degrees about (10, 10), local (2, 2) maps to (8, 8). The square now spans about
  // 7..10 on both axes, which leaves (11, 11) outside.
  EXPECT_TRUE(a.Collision_Point(true, 8, 8));
  EXPECT_FALSE(a.Collision_Point(true, 11, 11));
  // The horizontal line y = 8 from x 0 to 20 crosses the turned square.
  EXPECT_TRUE(a.Collision_Line(true, 0, 8, 20, 8));
  // Given as corners (20, 20) and (5, 5), the rectangle spans 5..20 and so covers the turned
  // square. If the numbers were read as a size, it would not reach it.
  EXPECT_TRUE(a.Collision_Rectangle(true, 20, 20, 5, 5));
  a.SetImageScaleY(0);
  // A y scale of 0 leaves the sprite no height, so even a rectangle around all of it misses.
  EXPECT_FALSE(a.Collision_Rectangle(true, 0, 0, 20, 20));
}

// Sprites, masks, backgrounds and rooms are named where their numbers go; key events name their
// keys.
TEST_F(ProjectImages, ResourcesAndKeysByName) {
  RGameProject project;
  std::string error;
  ASSERT_TRUE(Read(R"j({
    "sprites": [{"name": "spr_a", "file": "strip.png"}, {"name": "spr_mask", "file": "strip.png"}],
    "backgrounds": [{"name": "bg_sky", "file": "back.png"}],
    "objects": [{"name": "obj", "sprite": "spr_mask", "mask": "spr_a", "events": [
      {"type": "keyboard", "number": "vk_left"}, {"type": "keypress", "number": "a"},
      {"type": "keyrelease", "number": "7"}, {"type": "keyboard", "number": 40}]}],
    "room_order": ["rm_last", 0],
    "rooms": [{"name": "rm", "backgrounds": [{"background": "bg_sky"}],
               "tiles": [{"x": 0, "y": 0, "background": "bg_sky", "w": 1, "h": 1}]}, {"name": "rm_last"}]})j",
                   project, error))
      << error;
  const RPackObject& object = *project.gp_objects[0];
  // spr_mask is the second sprite (index 1) and spr_a the first (index 0).
  EXPECT_EQ(object.sprite, 1);
  EXPECT_EQ(object.mask, 0);
  ASSERT_EQ(object.events.size(), 4u);
  // vk_left resolves to 37, a lowercase "a" to the code of 'A', and a digit string to its
  // character code. A plain number passes through unchanged.
  EXPECT_EQ(object.events[0].number, 37);
  EXPECT_EQ(object.events[1].number, 'A');
  EXPECT_EQ(object.events[2].number, '7');
  EXPECT_EQ(object.events[3].number, 40);
  EXPECT_EQ(project.gp_rooms[0]->backgrounds[0].index, 0);
  EXPECT_EQ(project.gp_rooms[0]->tiles[0].background, 0);
  // "rm_last" is the second room in the list, so it becomes 1 in the order.
  EXPECT_EQ(project.gp_roomorder, (std::vector<int32_t>{1, 0}));
  // Each JSON names something that does not exist. c_red is a known constant but not a key, so the
  // key lookup rejects it too.
  const std::pair<const char*, const char*> mistakes[] = {
      {R"j({"objects": [{"name": "o", "sprite": "spr_none"}]})j", "unknown sprite \"spr_none\""},
      {R"j({"rooms": [{"name": "r", "backgrounds": [{"background": "bg_none"}]}]})j",
       "unknown background \"bg_none\""},
      {R"j({"objects": [{"name": "o", "events": [{"type": "keyboard", "number": "vk_nothing"}]}]})j",
       "unknown key \"vk_nothing\""},
      {R"j({"objects": [{"name": "o", "events": [{"type": "keyboard", "number": "c_red"}]}]})j",
       "unknown key \"c_red\""},
      {R"j({"room_order": ["rm_none"], "rooms": [{"name": "r"}]})j", "unknown room \"rm_none\""},
  };
  for (const auto& [json, message] : mistakes) {
    // A fresh project for each case keeps the earlier cases' data from leaking in.
    RGameProject wrong;
    EXPECT_FALSE(Read(json, wrong, error)) << json;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST_F(ProjectImages, MistakesAreNamed) {
  RGameProject project;
  std::string error;
  EXPECT_FALSE(Read(R"({"sprites": [{"name": "s", "file": "missing.png"}]})", project, error));
  EXPECT_NE(error.find("sprites[0]: cannot read"), std::string::npos) << error;
  // The message gives the entry's place in the list as well as the system's reason for the failed
  // read.
  EXPECT_NE(error.find("missing.png: No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(
      Read(R"({"sprites": [{"name": "s", "file": "strip.png", "mask": {"kind": "blob"}}]})", project, error));
  EXPECT_NE(error.find("unknown mask kind"), std::string::npos) << error;
  EXPECT_FALSE(Read(R"({"sprites": [{"name": "s"}]})", project, error));
  // A sprite with neither "file" nor "files" is refused.
  EXPECT_NE(error.find("either"), std::string::npos) << error;
  EXPECT_FALSE(Read(R"({"backgrounds": [{"name": "b", "file": "strip.png", "frames": 2}]})", project, error));
  // "frames" is accepted for sprites but is an unknown key for a background.
  EXPECT_NE(error.find("unknown key"), std::string::npos) << error;
}

} // namespace
} // namespace vl
