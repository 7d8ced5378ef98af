/*
 * Runs a modal colour picker that keeps the colour both as HSV in cw_hsv and as a 0xBBGGRR integer
 * in cw_colour. FromHsv and FromRgb keep those two and the six field texts in step. Mouse picks on
 * the square or the strip change the HSV through Pick. A typed digit changes one field, and
 * OnEvent then rebuilds the colour from the HSV fields or from the RGB fields, whichever group
 * holds the focus. Every change sets cw_dirty, Paint redraws from the state and clears it, and
 * Colour_Drawn runs the window modally and reads what Finish stored.
 */
#include "runner/Dialog_Colour.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// Where the parts are, in the dialog's pixels.
constexpr RRect kSquare{12, 36, 160, 160}, kStrip{180, 36, 16, 160}, kNew{212, 36, 70, 30},
    kOld{282, 36, 70, 30};
constexpr RRect kOk{212, 212, 75, 25}, kCancel{293, 212, 75, 25};
constexpr int32_t kFieldX = 212, kFieldY = 78, kFieldRow = 22, kFieldW = 50;
constexpr const char* kLabels[] = {"H", "S", "V", "R", "G", "B"};
// The largest value of each field, in kLabels order; FieldValue clamps typed numbers to it.
constexpr int32_t kMost[] = {359, 100, 100, 255, 255, 255};

// Colours are 0xBBGGRR, so red is the lowest byte.
int32_t Red(int32_t c) {
  return c & 0xFF;
}
int32_t Green(int32_t c) {
  return c >> 8 & 0xFF;
}
int32_t Blue(int32_t c) {
  return c >> 16 & 0xFF;
}

// The six fields sit in two columns of three, H/S/V then R/G/B. For example, field 4 (G) is column
// 1, row 1, giving x = 212 + 16 + 80 = 308, y = 78 + 22 = 100, 50 wide and 18 high.
RRect FieldRect(int32_t field) {
  const int32_t column = field / 3, row = field % 3;
  return {kFieldX + 16 + column * 80, kFieldY + row * kFieldRow, kFieldW, kFieldRow - 4};
}

} // namespace

int32_t ColourOfHsv(const RDialogHsv& hsv) {
  // The double fmod wraps any hue into 0..360 (-30 becomes 330), and dividing by 60 gives a sector
  // 0..5 plus a fraction f.
  const double h = std::fmod(std::fmod(hsv.hs_h, 360) + 360, 360) / 60, s = hsv.hs_s, v = hsv.hs_v;
  const int32_t sector = int32_t(h);
  const double f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // These starting values are the sector 0 case, red to yellow.
  double r = v, g = t, b = p;
  switch (sector) {
  case 1: r = q, g = v, b = p; break;
  case 2: r = p, g = v, b = t; break;
  case 3: r = p, g = q, b = v; break;
  case 4: r = t, g = p, b = v; break;
  case 5: r = v, g = p, b = q; break;
  default: break;
  }
  // Each channel is clamped to 0..1 before scaling, then rounded to 0..255. For example, {120, 1,
  // 1} gives sector 2, f 0, and so 0x00FF00.
  const auto byte = [](double x) { return int32_t(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

RDialogHsv HsvOfColour(int32_t colour) {
  // Value is the largest channel and saturation is range over value (0 for black). Hue comes from
  // whichever channel is largest and stays 0 for greys, where range is 0.
  const double r = Red(colour) / 255.0, g = Green(colour) / 255.0, b = Blue(colour) / 255.0;
  const double most = std::max({r, g, b}), least = std::min({r, g, b}), range = most - least;
  RDialogHsv hsv{0, most > 0 ? range / most : 0, most};
  if (range > 0) {
    if (most == r)
      hsv.hs_h = 60 * std::fmod((g - b) / range + 6, 6);
    else if (most == g)
      hsv.hs_h = 60 * ((b - r) / range + 2);
    else
      hsv.hs_h = 60 * ((r - g) / range + 4);
  }
  return hsv;
}

CColourWindow::CColourWindow(int32_t preset)
    : cw_preset(preset & 0xFFFFFF), cw_hsv(HsvOfColour(cw_preset)), cw_colour(cw_preset),
      cw_font(Dialog_Font(RDialogFont{})) {
  // cw_fresh starts true, so this fills every field's text.
  FromRgb();
}

CColourWindow::~CColourWindow() = default;

// The fields from the colour; the hue and saturation are kept where the colour says nothing of them.
void CColourWindow::FromRgb() {
  const RDialogHsv hsv = HsvOfColour(cw_colour);
  // A grey has no hue and black has no saturation, so the previous values survive. This lets value
  // dragged to 0 and back up restore the old hue; the colour is unchanged because s or v is 0.
  if (hsv.hs_v > 0 && hsv.hs_s > 0) cw_hsv.hs_h = hsv.hs_h;
  if (hsv.hs_v > 0) cw_hsv.hs_s = hsv.hs_s;
  cw_hsv.hs_v = hsv.hs_v;
  FromHsv();
  cw_dirty = true;
}

void CColourWindow::FromHsv() {
  cw_colour = ColourOfHsv(cw_hsv);
  // The hue is taken modulo 360 after rounding, so 359.6 shows as 0, not 360.
  const int32_t values[] = {int32_t(std::lround(cw_hsv.hs_h)) % 360,
                            int32_t(std::lround(cw_hsv.hs_s * 100)),
                            int32_t(std::lround(cw_hsv.hs_v * 100)),
                            Red(cw_colour),
                            Green(cw_colour),
                            Blue(cw_colour)};
  for (int32_t f = 0; f < kFields; ++f)
    if (f != cw_focus || cw_fresh) cw_text[size_t(f)] = std::to_string(values[f]);
  cw_dirty = true;
}

int32_t CColourWindow::FieldValue(int32_t field) const {
  const std::string& text = cw_text[size_t(field)];
  // An empty field counts as 0, and a number over the field's limit clamps, e.g. "400" in H reads
  // 359. Typed text is at most three digits.
  return text.empty() ? 0 : std::min(std::stoi(text), kMost[field]);
}

void CColourWindow::Pick(int32_t x, int32_t y) {
  // On the square, across is saturation and downward is falling value. On the strip, top to bottom
  // is hue 0..359. Clamping keeps drags past an edge stuck at that edge.
  if (cw_dragging == 1) {
    cw_hsv.hs_s = std::clamp(double(x - kSquare.x) / (kSquare.w - 1), 0.0, 1.0);
    cw_hsv.hs_v = 1 - std::clamp(double(y - kSquare.y) / (kSquare.h - 1), 0.0, 1.0);
  } else if (cw_dragging == 2) {
    cw_hsv.hs_h = std::clamp(double(y - kStrip.y) / (kStrip.h - 1), 0.0, 1.0) * 359;
  }
  // Setting fresh makes FromHsv rewrite the focused field too.
  cw_fresh = true;
  FromHsv();
}

void CColourWindow::Finish(bool ok) {
  // On cancel cw_chosen stays empty.
  if (ok) cw_chosen = cw_colour;
  cw_done = true;
}

void CColourWindow::OnEvent(const REvent& event) {
  constexpr int32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
  if (cw_done) return;
  // Pointer positions are mapped into dialog pixels through the placement the last Paint stored.
  const int32_t x = int32_t((event.ev_x - cw_place.dp_x) / cw_place.dp_scale);
  const int32_t y = int32_t((event.ev_y - cw_place.dp_y) / cw_place.dp_scale);
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    if (event.ev_key == kEnter) return Finish(true);
    if (event.ev_key == kEscape) return Finish(false);
    if (event.ev_key == kTab) {
      // Tab cycles the focus H to B and back to H, and marks the new field to be replaced by the
      // first digit.
      cw_focus = (cw_focus + 1) % kFields;
      cw_fresh = true;
      cw_dirty = true;
    }
    // Only a Backspace that removes a digit, or an accepted digit, breaks out to the recompute
    // after the switch; every other case returns.
    if (event.ev_key == kBackspace && !cw_text[size_t(cw_focus)].empty()) {
      cw_text[size_t(cw_focus)].pop_back();
      cw_fresh = false;
      break;
    }
    return;
  case EEventKind::Character:
    if (event.ev_character < '0' || event.ev_character > '9') return;
    // The first digit after focusing replaces the text rather than appending.
    if (cw_fresh) cw_text[size_t(cw_focus)].clear();
    cw_fresh = false;
    // Three digits are enough for the widest limit, 359.
    if (cw_text[size_t(cw_focus)].size() < 3) cw_text[size_t(cw_focus)] += char(event.ev_character);
    break;
  case EEventKind::MouseDown:
    if (event.ev_button != 1) return;
    if (Dialog_Inside(kOk, x, y)) return Finish(true);
    if (Dialog_Inside(kCancel, x, y)) return Finish(false);
    // A click on a field focuses it. Pick still runs below with cw_dragging 0, which only
    // refreshes the texts.
    for (int32_t f = 0; f < kFields; ++f)
      if (Dialog_Inside(FieldRect(f), x, y)) {
        cw_focus = f;
        cw_fresh = true;
        cw_dirty = true;
      }
    cw_dragging = Dialog_Inside(kSquare, x, y) ? 1 : Dialog_Inside(kStrip, x, y) ? 2 : 0;
    return Pick(x, y);
  case EEventKind::MouseMove:
    if (cw_dragging) Pick(x, y);
    return;
  case EEventKind::MouseUp: cw_dragging = 0; return;
  case EEventKind::Close: return Finish(false);
  case EEventKind::Resized:
  case EEventKind::Exposed: cw_dirty = true; return;
  default: return;
  }
  // A field typed into: the colour follows it.
  if (cw_focus < kRed) {
    cw_hsv = {double(FieldValue(kHue)), FieldValue(kSaturation) / 100.0, FieldValue(kValue) / 100.0};
    // cw_fresh is cleared for the call so the focused field keeps its typed text while the other
    // fields update, then it is restored.
    const bool fresh = std::exchange(cw_fresh, false);
    FromHsv();
    cw_fresh = fresh;
  } else {
    cw_colour = FieldValue(kRed) | FieldValue(kGreen) << 8 | FieldValue(kBlue) << 16;
    const bool fresh = std::exchange(cw_fresh, false);
    FromRgb();
    cw_fresh = fresh;
  }
}

void CColourWindow::Paint(int32_t width, int32_t height) {
  cw_dirty = false;
  // The placement returned here is what OnEvent uses to map pointer positions.
  cw_place = Dialog_Begin(kWidth, kHeight, -1, -1, width, height);
  const CFont& font = *cw_font;
  Dialog_Frame(kWidth, kHeight, 24, font, "Color");
  // The square: white to the hue across, then darkening downwards.
  const int32_t hue = ColourOfHsv({cw_hsv.hs_h, 1, 1});
  const uint32_t white = VertexColor(0xFFFFFF, 1), pure = VertexColor(hue, 1);
  const uint32_t clear = VertexColor(0, 0), black = VertexColor(0, 1);
  const int32_t x2 = kSquare.x + kSquare.w - 1, y2 = kSquare.y + kSquare.h - 1;
  // The first pass shades white to the pure hue across the square; the second blends from clear at
  // the top to black at the bottom over it.
  GR_Draw_Rectangle(kSquare.x, kSquare.y, x2, y2, white, pure, pure, white, false);
  GR_Draw_Rectangle(kSquare.x, kSquare.y, x2, y2, clear, clear, black, black, false);
  // The strip: six bands between the primaries and secondaries.
  for (int32_t band = 0; band < 6; ++band) {
    const uint32_t top = VertexColor(ColourOfHsv({band * 60.0, 1, 1}), 1);
    const uint32_t bottom = VertexColor(ColourOfHsv({(band + 1) * 60.0, 1, 1}), 1);
    // Each band is 160 / 6 ≈ 26.7 pixels tall; band 1, for example, runs from hue 60 to hue 120.
    const double y = kStrip.y + band * kStrip.h / 6.0;
    GR_Draw_Rectangle(kStrip.x, y, kStrip.x + kStrip.w - 1, y + kStrip.h / 6.0 - 1, top, top, bottom, bottom,
                      false);
  }
  // Where the colour is, on the square and on the strip.
  const int32_t mx = kSquare.x + int32_t(std::lround(cw_hsv.hs_s * (kSquare.w - 1)));
  const int32_t my = kSquare.y + int32_t(std::lround((1 - cw_hsv.hs_v) * (kSquare.h - 1)));
  // The marker is black on bright colours and white on dark ones so it stays visible.
  Dialog_Outline({mx - 3, my - 3, 7, 7}, cw_hsv.hs_v > 0.5 ? 0 : 0xFFFFFF);
  // This uses the same hue/359 mapping as Pick, so the bar sits where a click would put it.
  const int32_t hy = kStrip.y + int32_t(std::lround(cw_hsv.hs_h / 359 * (kStrip.h - 1)));
  Dialog_Outline({kStrip.x - 2, hy - 1, kStrip.w + 4, 3}, 0);
  Dialog_Fill(kNew, cw_colour);
  Dialog_Fill(kOld, cw_preset);
  // A single outline encloses both swatches, since kOld starts where kNew ends.
  Dialog_Outline({kNew.x, kNew.y, kNew.w + kOld.w, kNew.h}, kDialogOutline);
  for (int32_t f = 0; f < kFields; ++f) {
    const RRect r = FieldRect(f);
    Font_DrawString(font, r.x - 14, r.y + 1, kLabels[f], 0, 1);
    Dialog_Fill(r, 0xFFFFFF);
    Dialog_Outline(r, f == cw_focus ? kDialogSelection : kDialogOutline);
    const std::string& text = cw_text[size_t(f)];
    // Text that the next digit will replace is drawn highlighted.
    if (f == cw_focus && cw_fresh) {
      Dialog_Fill({r.x + 3, r.y + 2, font.TextWidth(text), r.h - 4}, kDialogSelection);
      Font_DrawString(font, r.x + 3, r.y + 1, text, 0xFFFFFF, 1);
    } else {
      Font_DrawString(font, r.x + 3, r.y + 1, text, 0, 1);
    }
  }
  Dialog_Button(kOk, "OK", font, true);
  Dialog_Button(kCancel, "Cancel", font, false);
}

std::optional<int32_t> Colour_Drawn(int32_t preset) {
  CColourWindow window(preset);
  if (!Modal_Run(window)) return std::nullopt;
  // A cancel leaves Chosen empty and returns -1; nullopt only comes from Modal_Run failing.
  return window.Chosen().value_or(-1);
}

} // namespace vl
