/*
 * Fills the table of built-in functions and prints it. RegisterBuiltinFunctions calls each
 * family's registration in one fixed sequence, with the loop's own set_automatic_draw placed
 * between the tile and input families, and a static guard turns any later call into a no-op.
 * ListBuiltinFunctions reads the finished table back by id through GetBuiltinFunction, from 0 up
 * to the first id with no function, so the printed order is the order of the calls here.
 */
#include "runner/Runner_Functions.h"

#include "datastructures/Function_Data_Structures.h"
#include "graphics/Action_Draw.h"
#include "graphics/Function_3D.h"
#include "graphics/Function_Color.h"
#include "graphics/Function_Device.h"
#include "graphics/Function_Font.h"
#include "graphics/Function_Image_Draw.h"
#include "graphics/Function_Primitive.h"
#include "graphics/Function_Surface.h"
#include "graphics/Function_Text.h"
#include "graphics/Function_Transition.h"
#include "graphics/Function_View.h"
#include "graphics/Function_Window.h"
#include "library/File_Binary.h"
#include "library/File_System.h"
#include "library/File_Text.h"
#include "library/Function_Background.h"
#include "library/Function_Game.h"
#include "library/Function_Math.h"
#include "library/Function_Misc.h"
#include "library/Function_Path.h"
#include "library/Function_Program.h"
#include "library/Function_Registry.h"
#include "library/Function_Script.h"
#include "library/Function_Sprite.h"
#include "library/Include_File.h"
#include "library/Ini_File.h"
#include "multiplayer/Function_Multiplayer.h"
#include "particles/Action_Particle.h"
#include "particles/Function_Particle.h"
#include "particles/Particle_Effect.h"
#include "runner/Function_Dialog.h"
#include "runner/Function_Input.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Actions.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "sound/Function_Cd.h"
#include "sound/Function_Sound.h"
#include "sound/Function_Sound_Resource.h"
#include "world/Function_Action.h"
#include "world/Function_Event.h"
#include "world/Function_Interaction.h"
#include "world/Function_Motion.h"
#include "world/Function_Object.h"
#include "world/Function_Room.h"
#include "world/Function_Tile.h"
#include "world/Function_TimeLine.h"

#include <cstdio>
#include <string>

namespace vl {

namespace {

// The main loop's own flag: off, the step neither draws the room nor presents the frame.
void set_automatic_draw(RCall& c) {
  // Only the flag read from argument 0 is stored; the main loop reads rs_autodraw on each step, so
  // the change takes effect from the next step.
  RunState().rs_autodraw = c.Flag(0);
}

// The same table form the families use: the script name, the wrapper Builtin makes from the
// function, and the parameter list written as name:kind, which the detailed listing prints back.
const RBuiltin kLoopFunctions[] = {
    {"set_automatic_draw", Builtin<set_automatic_draw>, "value:flag"},
};

} // namespace

void RegisterBuiltinFunctions() {
  // The guard means a second call neither duplicates entries nor shifts ids, so callers may call
  // this before any use without checking.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The CD actions first, where they have always been in the table; then the families in table
  // order.
  Register_Actions_Cd();
  // Moving a call here moves that whole family's place in the table, and with it every later
  // family's position in the listing.
  Register_Function_Action();
  Register_Runner_Actions();
  Register_Function_Math();
  Register_Function_Interaction();
  Register_Function_Event();
  Register_Function_Misc();
  Register_Function_IncludedFiles();
  Register_Function_Ini();
  Register_Function_Registry();
  Register_Function_BinaryFiles();
  Register_Function_TextFiles();
  Register_Function_FileSystem();
  Register_Function_Program();
  Register_Function_Game();
  Register_Function_Sprite();
  Register_Function_Background();
  Register_Function_SoundResource();
  Register_Function_Path();
  Register_Function_Script();
  Register_Function_TimeLine();
  Register_Function_Motion();
  Register_Function_Object();
  Register_Function_Room();
  Register_Function_DataStructures();
  Register_Function_Sound();
  Register_Function_Cd();
  Register_Function_Window();
  Register_Function_Device();
  Register_Function_Color();
  Register_Function_Primitive();
  Register_Function_View();
  Register_Function_Image_Draw();
  Register_Function_Surface();
  Register_Function_Transition();
  Register_Function_3D();
  Register_Function_Particle();
  Register_Function_Effect();
  Register_Action_Particle();
  Register_Function_Multiplayer();
  Register_Action_Draw();
  Register_Function_Tile();
  // The loop's own one-entry table, registered in the same stream as the families, so it lands
  // after the tile functions and before the input functions.
  RegisterBuiltins(kLoopFunctions);
  Register_Function_Input();
  Register_Function_Text();
  Register_Function_Font();
  Register_Function_Dialog();
  Register_Function_Highscore();
  Register_Function_Splash();
}

void ListBuiltinFunctions(bool detailed) {
  // The loop stops at the first id that returns null, so the listing assumes ids are dense from 0;
  // a gap would hide every function after it.
  for (int32_t id = 0; const RFunction* f = GetBuiltinFunction(id); ++id) {
    std::string line = f->f_name;
    if (detailed) {
      // A negative f_argnumb marks a variable count and prints as " 0-16"; otherwise the fixed
      // count follows a space, for example " 1".
      line += f->f_argnumb < 0 ? " 0-16" : " " + std::to_string(f->f_argnumb);
      // The first parameter follows a space and each later one a comma and space, giving for
      // example "name 2 a:K1, b:K2", where the kinds are whatever ArgKindName returns.
      for (size_t i = 0; i < f->f_params.size(); ++i)
        line +=
            (i ? ", " : " ") + f->f_params[i].p_name + ":" + std::string(ArgKindName(f->f_params[i].p_kind));
    }
    std::printf("%s\n", line.c_str());
  }
}

} // namespace vl
