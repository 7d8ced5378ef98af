// The resource functions that read and write files inside a running game: sprites, backgrounds and
// sounds added, replaced, saved and deleted, also while they are in use, and the replace actions.
#include "data/Image_Record.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "image/Image_File.h"
#include "runner/Run_Main.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"
#include "tests/runner/Run_Test_Support.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace vl::test {
namespace {

class ResourceFiles : public RunnerGame {
protected:
  void SetUp() override {
    RunnerGame::SetUp();
    // Errors are collected instead of stopping the game, so the tests compare their text and go
    // on.
    platform.errorAnswer = EErrorAnswer::Ignore;
    Room();
    // An 8 x 4 strip: a left half of red with a transparent column, a right half of blue.
    TBitmap32 strip(8, 4, 0xFFFF0000u);
    for (int32_t y = 0; y < 4; ++y) {
      // Column 0 gets the value 0 in every row and columns 4 to 7 take the second colour, so
      // cutting the strip into two frames gives two 4 x 4 frames that differ.
      strip.SetPixel(0, y, 0);
      for (int32_t x = 4; x < 8; ++x) strip.SetPixel(x, y, 0xFF0000FFu);
    }
    Write("strip.png", BitmapToPng(strip));
    WriteSpriteFile("one.vlspr");
    WriteBackgroundFile("one.vlbck");
    // The tone file is written from ConstantWave before any test runs, so sound_add and the
    // replace actions have a real file to read.
    std::ofstream(dir / "tone.wav", std::ios::binary) << ConstantWave(4410, 8000);
  }
  // Writes the bytes as they are, in binary mode, into the scratch folder.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A sprite file of three 2 x 2 frames with the origin (1, 1) and a full rectangle mask.
  void WriteSpriteFile(const std::string& name) {
    CStream body;
    body.WriteInteger(800);
    body.WriteInteger(1);
    body.WriteInteger(1);
    // The two 1s are the origin and the 3 is the frame count that the three bitmap records below
    // must match.
    body.WriteInteger(3);
    for (int i = 0; i < 3; ++i) SaveBitmapRecord(body, TBitmap32(2, 2, 0xFF00FF00u));
    for (int32_t v : {1, 0}) body.WriteInteger(v); // kind, tolerance
    body.WriteBoolean(false);
    for (int32_t v : {1, 0, 1, 1, 0}) body.WriteInteger(v); // full box
    CStream file;
    file.WriteInteger(kImageFileMark);
    file.WriteStreamC(body);
    file.SaveToFile(dir / name);
  }
  // A background file of a 5 x 3 image.
  void WriteBackgroundFile(const std::string& name) {
    CStream body;
    body.WriteInteger(710);
    body.WriteBoolean(false);
    // Six zero integers sit between the flag and the bitmap record.
    for (int i = 0; i < 6; ++i) body.WriteInteger(0);
    SaveBitmapRecord(body, TBitmap32(5, 3, 0xFF808080u));
    CStream file;
    file.WriteInteger(kImageFileMark);
    file.WriteStreamC(body);
    file.SaveToFile(dir / name);
  }
  // Runs the code (with "D" standing for the scratch folder and a slash) in the step event of one
  // instance of a new object "controller".
  void Play(const std::string& code, const std::string& start = "") {
    // Each call makes a new controller object, which gets an optional create event, a step event
    // and one instance in room 0 before one step runs.
    const int32_t controller = Object("controller");
    if (!start.empty()) On(controller, ev_create, 0, {Folder(start)});
    On(controller, ev_step, 0, {Folder(code)});
    Rooms().Get(0)->AddInstance(controller, 0, 0);
    Compile();
    Game_Start();
    Trace();
    Run_Step();
  }
  // Each "D/" becomes the scratch path and a slash, so 'D/strip.png' names the strip written in
  // SetUp.
  std::string Folder(std::string code) const {
    for (size_t at = code.find("D/"); at != std::string::npos; at = code.find("D/", at))
      code.replace(at, 2, dir.Path().string() + "/");
    return code;
  }
  // Joins the errors one per line, so a comparison with the empty string shows every message when
  // it fails.
  std::string Errors() const {
    std::string all;
    for (const std::string& e : platform.errors) all += e + "\n";
    return all;
  }
  // Reads the first n bytes; a missing file, or one shorter than n, leaves the stream failed and
  // returns the empty string.
  std::string Head(const std::string& name, size_t n) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), std::streamsize(n));
    return in ? head : std::string();
  }

  TScratchDir dir;
};

TEST_F(ResourceFiles, SpritesAreAddedReplacedMergedAndDeleted) {
  // Two frames cut from the 8-wide strip are 4 wide each; merging the three-frame file into s
  // gives it 5 frames; replacing d from the strip as one frame makes it 8 wide, and the failed
  // replace returns 0 and leaves it 8 wide.
  Play("s = sprite_add('D/strip.png', 2, 0, 0, 1, 2); "
       "trace(s, sprite_get_name(s), sprite_get_number(s), sprite_get_width(s), sprite_get_height(s), "
       "sprite_get_xoffset(s), sprite_get_yoffset(s)); "
       "trace(sprite_get_bbox_left(s), sprite_get_bbox_top(s), sprite_get_bbox_right(s), "
       "sprite_get_bbox_bottom(s)); "
       "trace(sprite_add('D/missing.png', 1, 0, 0, 0, 0), sprite_exists(1)); "
       "f = sprite_add_sprite('D/one.vlspr'); trace(f, sprite_get_number(f), sprite_get_xoffset(f), "
       "sprite_get_bbox_right(f)); "
       "sprite_set_offset(s, 3, 4); d = sprite_duplicate(s); sprite_merge(s, f); "
       "trace(d, sprite_get_number(s), sprite_get_width(s), sprite_get_number(d), sprite_get_xoffset(d)); "
       "trace(sprite_replace(d, 'D/strip.png', 1, 0, 0, 0, 0), sprite_get_width(d), "
       "sprite_replace(d, 'D/missing.png', 1, 0, 0, 0, 0), sprite_get_width(d)); "
       "trace(sprite_replace_sprite(s, 'D/one.vlspr'), sprite_get_number(s)); "
       "sprite_collision_mask(d, 0, 2, 1, 1, 2, 3, 1, 0); trace(sprite_get_bbox_left(d), "
       "sprite_get_bbox_bottom(d)); "
       "trace(sprite_delete(f), sprite_exists(f), sprite_get_name(f), sprite_get_width(f)); "
       "sprite_assign(f, d); trace(sprite_exists(f), sprite_get_width(f), sprite_get_name(f))");
  // The assigned entry had no name left: it keeps the empty one.
  EXPECT_EQ(Trace(), "0 __newsprite0 2 4 4 1 2 "
                     "0 0 3 3 "
                     "-1 0 "
                     "1 3 1 1 "
                     "2 5 4 2 3 "
                     "1 8 0 8 "
                     "1 3 "
                     "1 3 "
                     "1 0 <undefined> -1 "
                     "1 8 ");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFiles, SavedImagesTakeTheirTypeFromTheExtension) {
  // Frame 1 is saved as a.PNG, an upper-case extension, while .bmp and .txt both give a bitmap
  // file; saving to an empty name or saving frame 5 of a two-frame sprite reports an error and
  // writes nothing.
  Play("s = sprite_add('D/strip.png', 2, 0, 0, 0, 0); sprite_save(s, 1, 'D/a.PNG'); "
       "sprite_save(s, 0, 'D/a.bmp'); sprite_save(s, 0, 'D/a.txt'); sprite_save_strip(s, 'D/strip2.png'); "
       "sprite_save(s, 0, ''); sprite_save(s, 5, 'D/none.png'); "
       "b = background_create_gradient(6, 2, c_red, c_blue, 0); background_save(b, 'D/b.png'); "
       "background_save(b, ''); trace(background_get_width(b), background_get_height(b))");
  EXPECT_EQ(Trace(), "6 2");
  EXPECT_EQ(Head("a.PNG", 4), "\x89PNG");
  EXPECT_EQ(Head("a.bmp", 2), "BM");
  EXPECT_EQ(Head("a.txt", 2), "BM");
  const auto frame = LoadImageFile(dir / "a.PNG");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetPixel(0, 0), 0xFF0000FFu); // the blue frame
  const auto strip = LoadImageFile(dir / "strip2.png");
  ASSERT_NE(strip, nullptr);
  // The saved strip puts the two 4-wide frames side by side, 8 wide again.
  EXPECT_EQ(strip->s_w, 8);
  const auto back = LoadImageFile(dir / "b.png");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->s_w, 6);
  // The three messages come in the order of the failing calls: empty sprite name, missing frame,
  // empty background name.
  ASSERT_EQ(platform.errors.size(), 3u) << Errors();
  EXPECT_NE(platform.errors[0].find("Trying to save sprite bitmap to empty image file name."),
            std::string::npos);
  EXPECT_NE(platform.errors[1].find("Trying to save non-existing sprite bitmap."), std::string::npos);
  EXPECT_NE(platform.errors[2].find("Trying to save background bitmap to empty image file name."),
            std::string::npos);
}

TEST_F(ResourceFiles, BackgroundsAreCreatedAddedReplacedAndDeleted) {
  // Failed adds return -1 and take no slot, so the next index is still 3, which d gets; a failed
  // replace returns 0 and keeps the old width of 5, and sizes of 100000 or negative ones return -1
  // too.
  Play("c = background_create_color(4, 3, c_red); a = background_add('D/strip.png', 1, 0); "
       "f = background_add_background('D/one.vlbck'); "
       "trace(c, background_get_width(c), background_get_height(c), a, background_get_width(a), f, "
       "background_get_width(f), background_get_name(f)); "
       "trace(background_add('D/missing.png', 0, 0), background_add_background('D/strip.png'), "
       "background_exists(3)); "
       "trace(background_replace(c, 'D/strip.png', 0, 0), background_get_width(c), "
       "background_replace_background(a, 'D/one.vlbck'), background_get_width(a), "
       "background_replace_background(a, 'D/strip.png'), background_get_width(a)); "
       "d = background_duplicate(f); background_set_alpha_from_background(d, c); "
       "trace(d, background_delete(f), background_exists(f), background_get_width(f)); "
       "background_assign(f, a); trace(background_get_width(f)); "
       "trace(background_create_from_screen(0, 0, 8, 8, 0, 0), background_create_from_surface(0, 0, 0, 8, 8, "
       "0, 0), sprite_create_from_screen(0, 0, 8, 8, 0, 0, 0, 0)); "
       "trace(background_create_color(100000, 100000, 0), background_create_gradient(-100000, -100000, 0, 0, "
       "1), background_exists(4))");
  EXPECT_EQ(Trace(), "0 4 3 1 8 2 5 __newbackground2 "
                     "-1 -1 0 "
                     "1 8 1 5 0 5 "
                     "3 1 0 -1 "
                     "5 "
                     "-1 -1 -1 "
                     "-1 -1 0");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFiles, ASpriteInUseIsReplacedAndDeletedUnderItsInstances) {
  // The first instance's create code adds the three-frame sprite and makes the second instance. In
  // the step, an instance that sees three frames replaces sprite 0 with the two-frame strip, and
  // one that sees two frames deletes it.
  Play("if (sprite_exists(0)) { if (sprite_get_number(0) == 2) trace(sprite_delete(0)) else "
       "sprite_replace(0, 'D/strip.png', 2, 0, 0, 0, 0) } trace(sprite_index, sprite_width, "
       "place_meeting(x, y, object_index))",
       "if (instance_number(object_index) < 2) { sprite_add_sprite('D/one.vlspr'); instance_create(x, y, "
       "object_index) } sprite_index = 0");
  // Two more steps, in which both instances trace from a sprite index that no longer exists.
  Run_Step();
  Run_Step();
  // The first instance replaced the sprite under both (four wide, and they meet), the second deleted
  // it: from then on both keep the index of a sprite that is gone, without size or collisions.
  EXPECT_EQ(Trace(), "0 4 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_FALSE(Sprites().Exists(0));
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFiles, SoundsAreAddedReplacedAndDeletedWhilePlaying) {
  // Replacing the looping sound returns 1, takes kind 1 and no preload from its arguments and
  // stops the sound; after the delete, kind reads -1 and nothing plays.
  Play("s = sound_add('D/tone.wav', 0, 1); trace(s, sound_get_name(s), sound_get_kind(s), "
       "sound_get_preload(s), sound_add('D/missing.wav', 0, 1)); sound_loop(s); trace(sound_isplaying(s)); "
       "trace(sound_replace(s, 'D/tone.wav', 1, 0), sound_get_kind(s), sound_get_preload(s), "
       "sound_isplaying(s)); sound_discard(s); sound_restore(s); sound_play(s); "
       "trace(sound_delete(s), sound_exists(s), sound_isplaying(s), sound_get_kind(s))");
  EXPECT_EQ(Trace(), "0 __newsound0 0 1 -1 1 1 1 0 0 1 0 0 -1");
  // Advances the layer far enough that any sound still mixing would have run its course.
  SoundLayer().AdvanceTo(1000000);
  // Nothing of the deleted sound is left in the layer.
  for (int32_t i = 0; const RSoundSample* sample = SoundLayer().Sample(i); ++i)
    EXPECT_FALSE(sample->ss_used) << i;
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFiles, TheReplaceActionsReadResourceFilesByTheirExtension) {
  // The sprite file brings its own three frames and origin of 1; the following strip replace takes
  // two frames and keeps that origin. The background takes the width of each file, and the sound
  // replace keeps kind 1 and no preload.
  Play("s = sprite_add('D/strip.png', 1, 0, 0, 2, 3); b = background_create_color(2, 2, c_red); "
       "n = sound_add('D/tone.wav', 1, 0); "
       "action_replace_sprite(s, 'D/one.vlspr', 1); trace(sprite_get_number(s), sprite_get_xoffset(s)); "
       "action_replace_sprite(s, 'D/strip.png', 2); trace(sprite_get_number(s), sprite_get_xoffset(s)); "
       "action_replace_background(b, 'D/one.vlbck'); trace(background_get_width(b)); "
       "action_replace_background(b, 'D/strip.png'); trace(background_get_width(b)); "
       "action_replace_sound(n, 'D/tone.wav'); trace(sound_get_kind(n), sound_get_preload(n)); "
       "action_replace_sprite(s, 'D/missing.png', 1); action_replace_sprite(7, 'D/strip.png', 1); "
       "action_replace_background(7, 'D/strip.png'); action_replace_sound(7, 'D/tone.wav'); "
       "action_replace_sound(n, 'D/missing.wav')");
  EXPECT_EQ(Trace(), "3 1 2 1 5 8 1 0");
  // One message for each failing call, in call order: the missing image, the three replaces of the
  // unknown index 7 and the missing sound file.
  const char* messages[] = {"File does not exist.", "Trying to replace non-existing resource.",
                            "Trying to replace non-existing resource.",
                            "Trying to replace non-existing resource.", "File does not exist."};
  ASSERT_EQ(platform.errors.size(), std::size(messages)) << Errors();
  for (size_t i = 0; i < std::size(messages); ++i)
    EXPECT_NE(platform.errors[i].find(messages[i]), std::string::npos) << Errors();
}

} // namespace
} // namespace vl::test
