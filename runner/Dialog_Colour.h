#pragma once
// The colour dialog the runner draws over the game: a saturation-value square for the chosen hue,
// a hue strip, the new colour beside the preset one, fields for hue (0 to 359), saturation and
// value (0 to 100) and red, green and blue (0 to 255), and OK and Cancel. Clicks and drags pick;
// a field takes digits (Tab moves on, the focused field's text is replaced by the first digit);
// Enter is OK, Esc Cancel.

#include "runner/Dialog_Paint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vl {

// Hue 0..360, saturation and value 0..1, and the colour 0xBBGGRR they make; and back. Not the game's
// colour functions: those truncate to 0..255 at each step, and the dialog's fields must give back
// the colour they show.
struct RDialogHsv {
  double hs_h = 0, hs_s = 0, hs_v = 0;
};
int32_t ColourOfHsv(const RDialogHsv& hsv);
RDialogHsv HsvOfColour(int32_t colour);

class CColourWindow final : public CDrawnDialog {
public:
  explicit CColourWindow(int32_t preset);
  ~CColourWindow() override;
  CColourWindow(const CColourWindow&) = delete;
  CColourWindow& operator=(const CColourWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return cw_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return cw_done; }
  // The colour chosen, nothing when cancelled.
  std::optional<int32_t> Chosen() const { return cw_chosen; }

  static constexpr int32_t kWidth = 380, kHeight = 250;

private:
  enum EField { kHue, kSaturation, kValue, kRed, kGreen, kBlue, kFields };
  void FromHsv();
  void FromRgb();
  int32_t FieldValue(int32_t field) const;
  void Pick(int32_t x, int32_t y);
  void Finish(bool ok);

  int32_t cw_preset;
  RDialogHsv cw_hsv;
  int32_t cw_colour;
  std::array<std::string, kFields> cw_text;
  int32_t cw_focus = kRed;
  bool cw_fresh = true;    // the focused field's text is replaced by what is typed first
  int32_t cw_dragging = 0; // 1 the square, 2 the strip
  std::unique_ptr<CFont> cw_font;
  RDialogPlace cw_place;
  std::optional<int32_t> cw_chosen;
  bool cw_done = false, cw_dirty = true;
};

// Shows the dialog until OK or Cancel: the colour, -1 when cancelled; nothing when it cannot be
// drawn.
std::optional<int32_t> Colour_Drawn(int32_t preset);

} // namespace vl
