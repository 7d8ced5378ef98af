// The colour functions as a table of exact cases, through the function table as code calls them:
// channels without cutting, signed remainders, truncation at each step of the HSV conversions,
// rounding halves to even when merging; and the drawing colour and alpha.
#include "graphics/Function_Color.h"
#include "graphics/Graphics_Draw.h"
#include "tests/library/Function_Test_Support.h"

#include <gtest/gtest.h>
#include <vector>

namespace vl::test {
namespace {

class ColorFunctions : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Register_Function_Color(); }
  void TearDown() override { ResetDrawState(); }
};

struct RColorCase {
  const char* cc_function;
  std::vector<double> cc_args;
  double cc_result;
};

TEST_F(ColorFunctions, ExactCases) {
  const RColorCase cases[] = {
      // Channels are rounded and not cut: a red of 300 spills into green.
      {"make_color_rgb", {300, 0, 0}, 300},
      {"make_color_rgb", {255, 128, 0}, 33023},
      {"make_color_rgb", {0.5, 1.5, 2.5}, 2 * 256 + 2 * 65536},
      {"make_color_rgb", {-1, 0, 0}, -1},
      {"make_color", {1, 2, 3}, 197121},
      {"color_get_red", {300}, 44},
      {"color_get_green", {300}, 1},
      {"color_get_blue", {0xFF0000}, 255},
      {"color_get_red", {255.5}, 0}, // rounds to 256
      // Remainders keep the colour's sign.
      {"color_get_red", {-1}, -1},
      {"color_get_red", {-257}, -1},
      {"color_get_green", {-257}, -1},
      {"color_get_blue", {-65536}, -1},
      // RGB to HSV, each result truncated.
      {"color_get_hue", {0xFF0000}, 170}, // blue: 240 degrees
      {"color_get_hue", {0x0000FF}, 0},
      {"color_get_hue", {0x00FF00}, 85},
      {"color_get_hue", {0x00FFFF}, 42},         // yellow: 42.5
      {"color_get_hue", {0xFF00FF}, 212},        // magenta: -60 + 360 degrees, 212.5
      {"color_get_hue", {0xFFFF00}, 127},        // cyan: green is the first maximum after red
      {"color_get_hue", {0x0080FF}, 21},         // orange: 21.33
      {"color_get_hue", {0x1E140A}, 148},        // (10, 20, 30): 148.75
      {"color_get_hue", {0x010003}, 240},        // (3, 0, 1): 340 degrees, 240.83
      {"color_get_saturation", {0x6464C8}, 127}, // (200, 100, 100): 127.5
      {"color_get_saturation", {0x1E140A}, 170},
      {"color_get_saturation", {0x808080}, 0},
      {"color_get_saturation", {0}, 0},
      {"color_get_value", {0x6464C8}, 200},
      {"color_get_value", {0x123456}, 0x56},
      // The low 24 bits of -1 are white.
      {"color_get_hue", {-1}, 0},
      {"color_get_value", {-1}, 255},
      // HSV to RGB, each channel truncated.
      {"make_color_hsv", {0, 0, 255}, 0xFFFFFF},
      {"make_color_hsv", {0, 0, 100}, 0x646464},
      {"make_color_hsv", {0, 255, 255}, 0x0000FF},
      {"make_color_hsv", {85, 255, 255}, 0x00FF00},
      {"make_color_hsv", {170, 255, 255}, 0xFF0000},
      {"make_color_hsv", {255, 255, 255}, 0x0000FF}, // 360 degrees is 0
      {"make_color_hsv", {0, 128, 255}, 0x7F7FFF},
      {"make_color_hsv", {42, 255, 255}, 0x00FCFF},
      {"make_color_hsv", {128, 128, 128}, 63 + 127 * 256 + 128 * 65536}, // 63.75 and 127.24 truncated
      {"make_color_hsv", {200, 100, 50}, 44 + 30 * 256 + 50 * 65536},    // sector 4: 44.23, 30.39
      {"make_color_hsv", {0, 255, 400}, 0x0000FF},                       // kept a colour
      // Each channel mixed and rounded, halves to even.
      {"merge_color", {0x0000FF, 0xFF0000, 0.5}, 0x800080}, // 127.5 both
      {"merge_color", {0, 0xFFFFFF, 0.25}, 0x404040},       // 63.75
      {"merge_color", {0x010101, 0x020202, 0.5}, 0x020202}, // 1.5
      {"merge_color", {0x0000FF, 0x00FF00, 0}, 0x0000FF},
      {"merge_color", {0x0000FF, 0x00FF00, 1}, 0x00FF00},
      {"merge_color", {0, 0x0000FF, 2}, 0x0000FF}, // beyond the two colours, kept within a channel
      {"merge_color", {0x0000FF, 0, -1}, 0x0000FF},
  };
  for (const RColorCase& c : cases) {
    std::vector<RValue> args(c.cc_args.begin(), c.cc_args.end());
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(c.cc_function));
    ASSERT_NE(f, nullptr) << c.cc_function;
    ASSERT_EQ(f->f_argnumb, int32_t(args.size())) << c.cc_function;
    RValue result;
    f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    ASSERT_TRUE(result.IsReal()) << c.cc_function;
    EXPECT_EQ(result.Real(), c.cc_result)
        << c.cc_function << "(" << ::testing::PrintToString(c.cc_args) << ")";
  }
}

TEST_F(ColorFunctions, StringsCountAsZero) {
  EXPECT_EQ(ExpectReal(CallFunction("make_color_rgb", {RValue("x"), 1, 0}), "rgb"), 256);
  EXPECT_EQ(ExpectReal(CallFunction("color_get_hue", {RValue("x")}), "hue"), 0);
}

TEST_F(ColorFunctions, DrawingColourAndAlpha) {
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_color", {}), "colour"), 0);
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_alpha", {}), "alpha"), 1);
  CallFunction("draw_set_color", {197121});
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_color", {}), "colour"), 197121);
  EXPECT_EQ(DrawState().dr_vertexcolor, 0xFF010203u);
  CallFunction("draw_set_alpha", {2});
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_alpha", {}), "alpha"), 1);
  CallFunction("draw_set_alpha", {-0.5});
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_alpha", {}), "alpha"), 0);
  EXPECT_EQ(DrawState().dr_vertexcolor, 0x00010203u);
  CallFunction("draw_set_alpha", {0.25});
  EXPECT_EQ(DrawState().dr_vertexcolor, 0x40010203u); // 63.75 rounded
  // A colour beyond 32 bits keeps its low 32.
  CallFunction("draw_set_color", {4294967295.0 + 4294967296.0});
  EXPECT_EQ(ExpectReal(CallFunction("draw_get_color", {}), "colour"), -1);
  EXPECT_EQ(DrawState().dr_vertexcolor, 0x40FFFFFFu);
}

} // namespace
} // namespace vl::test
