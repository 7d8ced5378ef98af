/*
 * Implements the world test helpers: a name table that knows only the action_test function, a
 * sprite table, one recording platform for the whole process, a world reset and a project loader.
 * LoadProject writes a project with the packer's writer and reads it back through the runner's own
 * section readers, so tests load what a real game file would hold. RoomWorld's helpers expect Open
 * to run first, since it resets the world, installs the sprites and makes its room the played one.
 */
#include "tests/world/World_Test_Support.h"

#include "data/Game_File.h"
#include "data/Support_Stream.h"
#include "runner/Runner_Sections.h"
#include "runner/Runner_Wiring.h"
#include "script/Code_Function.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

namespace vl::test {

namespace {

// Every call answers 1.0, whatever its arguments.
void TestAction(CInstance*, CInstance*, int32_t, RValue& result, const RValue*) {
  result = RValue(1.0);
}

} // namespace

int32_t CWorldTestNames::FindFunction(std::string_view name) const {
  // The function is registered on the first lookup only; a static initializer runs once per
  // process, and its value exists solely to force that call.
  static const bool registered = (RegisterFunction("action_test", TestAction, -1), true);
  (void)registered;
  // Every other name answers -1, so code naming anything else finds no function.
  return name == "action_test" ? FindBuiltinFunction(name) : -1;
}

bool CTestSprites::Shape(int32_t sprite, RSpriteShape& shape) const {
  auto it = t_sprites.find(sprite);
  if (it == t_sprites.end()) return false;
  shape = it->second;
  return true;
}

TTestPlatform& Reports() {
  // A function-local static, so messages and errors gather across tests until ResetWorld clears
  // them.
  static TTestPlatform platform;
  return platform;
}

void ResetWorld() {
  static CWorldTestNames names;
  // The runner is wired and reset first; the calls after it then replace what that set up with the
  // test names and no play host or sprite shapes.
  Wire_Runner(Reports().Services());
  Reset_Runner();
  // The world alone: its own names, no main loop to perform events, no sprites.
  SetCodeNames(&names);
  SetPlayHost(nullptr);
  SetSpriteShapes(nullptr);
  Reports().messages.clear();
  Reports().errors.clear();
}

bool LoadProject(const RGameProject& project) {
  // The same marker value 0 is given to writing and to unscrambling.
  CStream data(WriteGameData(project, 0));
  if (!Game_Unscramble(data, 0)) return false;
  RGameData& game = GameData();
  if (!Game_ReadHeader(data, 0, game) || !Settings_Load(data, game.gd_settings)) return false;
  Game_ReadLibrary(data);
  auto block = Game_ReadResourceHead(data, game);
  // Sections are read in kSections order from the resource block, stopping with false at the first
  // that fails.
  for (const RSection& section : kSections)
    if (!section.read(*block, game)) return false;
  return true;
}

RPackAction CodeAction(const std::string& code) {
  RPackAction action;
  action.kind = 7;
  action.exetype = 2;
  action.args = {code};
  action.argkinds = {1};
  return action;
}

RPackEvent Event(int32_t type, int32_t number, std::vector<RPackAction> actions) {
  RPackEvent event;
  event.type = type;
  event.number = number;
  event.actions = std::move(actions);
  return event;
}

void RoomWorld::Open(int32_t size) {
  ResetWorld();
  // The bounds run from 0 to size - 1 on both axes, so size 16 gives a 16 by 16 square.
  sprites.t_sprites[0] = RSpriteShape{1, RBounds{0, 0, size - 1, size - 1}, 0, 0};
  SetSpriteShapes(&sprites);
  PlayState().ps_room = &room;
}

void RoomWorld::TearDown() {
  // The room's instances, active and deactivated, are dropped before the world is reset.
  room.ClearInstances();
  room.r_instance_deact.clear();
  ResetWorld();
}

int32_t RoomWorld::Object(int32_t parent) {
  const int32_t index = Objects().Add();
  Objects().SetParent(index, parent);
  // Every object made here shows sprite 0, the square that Open set up.
  Objects().Get(index)->o_spriteindex = 0;
  return index;
}

CInstance* RoomWorld::Add(int32_t object, double x, double y, bool solid) {
  CInstance* inst = room.AddInstance(object, x, y);
  inst->i_solid = solid;
  return inst;
}

} // namespace vl::test
