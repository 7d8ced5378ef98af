// Code runs against the instances of a real room.
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "tests/world/World_Test_Support.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Host.h"
#include "world/World_Run.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

// Scripts and extensions are not part of the world: this game has none.
class CHost final : public CWorldHost {
public:
  // Every script index answers null and t_none, and CallExtension always declines, so the tests
  // exercise only what CWorldHost itself provides.
  const CCode* ScriptCode(int32_t) const override { return nullptr; }
  const std::string& ScriptName(int32_t) const override { return t_none; }
  bool CallExtension(int32_t, CInstance*, CInstance*, int32_t, const RValue*, RValue&) override {
    return false;
  }
  std::string t_none;
};

class Host : public testing::Test {
protected:
  // Objects are added right after the reset, so base and child get indices 0 and 1, the numbers
  // the scripts below use; child then inherits from base.
  void SetUp() override {
    test::ResetWorld();
    base = Objects().Add();
    child = Objects().Add();
    Objects().SetParent(child, base);
    PlayState().ps_room = &room;
    // The room becomes the played one and the host is installed before any Run; the second test
    // shows the host finds no instances once ps_room is null.
    SetCodeHost(&host);
  }
  void TearDown() override {
    // The host is uninstalled before the reset because it is a fixture member that dies with the
    // test.
    SetCodeHost(nullptr);
    test::ResetWorld();
  }
  // Compiles and runs text with self as both self and other; a failed compile or run is reported
  // with its error text, and ClearError keeps that error out of the next call.
  bool Run(CInstance* self, const std::string& text) {
    CCode code(text, false);
    RValue result;
    const bool ok = code.Compile() && RunCode(self, self, code, result);
    if (!ok) ADD_FAILURE() << ErrorText();
    ClearError();
    return ok;
  }
  // Reads element 0 of the user variable name on inst, adding the name to the table if it is new;
  // an unset variable fails the expectation.
  double Var(CInstance* inst, const std::string& name) {
    RValue v;
    EXPECT_TRUE(inst->i_vars.GetVar(FindOrAddUserVariable(name), 0, v)) << name;
    return v.Real();
  }

  int32_t base = 0, child = 0;
  CRoom room;
  CHost host;
};

// with (0) reaches a and its descendant b, with (1) only b, and with (-3) both; c is marked, and
// the test expects it to receive none of the variables.
TEST_F(Host, WithVisitsAnObjectAndItsDescendants) {
  CInstance* a = room.AddInstance(base, 0, 0);
  CInstance* b = room.AddInstance(child, 0, 0);
  CInstance* c = room.AddInstance(child, 0, 0);
  c->i_marked = true;
  ASSERT_TRUE(Run(a, "with (0) hits = 1; with (1) kids = 2; with (-3) seen = 3"));
  EXPECT_EQ(Var(a, "hits"), 1);
  EXPECT_EQ(Var(b, "hits"), 1);
  EXPECT_EQ(Var(b, "kids"), 2);
  EXPECT_EQ(Var(a, "seen"), 3);
  EXPECT_EQ(Var(b, "seen"), 3);
  RValue v; // the destroyed instance is skipped
  EXPECT_FALSE(c->i_vars.GetVar(FindOrAddUserVariable("hits"), 0, v));
  EXPECT_FALSE(c->i_vars.GetVar(FindOrAddUserVariable("seen"), 0, v));
}

TEST_F(Host, InstancesByIdAndWithoutARoom) {
  CInstance* a = room.AddInstance(base, 0, 0);
  CInstance* b = room.AddInstance(base, 0, 0);
  // The test expects b to hold id 100002, two above the counter ResetWorld sets to 100000, so the
  // parenthesised id names b from code run on a.
  ASSERT_TRUE(Run(a, "(100002).mark = 5"));
  EXPECT_EQ(Var(b, "mark"), 5);
  // With no played room, the host counts no instances, and ObjectInstances empties the list it is
  // given, dropping the a put in beforehand.
  PlayState().ps_room = nullptr;
  EXPECT_EQ(host.InstanceCount(), 0);
  std::vector<CInstance*> list{a};
  host.ObjectInstances(base, list);
  EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace vl
