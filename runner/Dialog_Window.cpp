/*
 * Draws the message and input dialog itself and answers it from window events. The constructor
 * loads fonts and textures from the game's look, and the destructor frees each texture it made.
 * Paint first calls Arrange, which rebuilds the layout (wrapped lines, field, button rectangles)
 * and the dialog's placement in the client area. It then draws background, caption, text, field
 * and buttons in the dialog's own pixels, and ButtonAt uses that same placement to map the mouse
 * back. OnEvent passes keys, characters and clicks to the underlying dialog, and the first answer
 * it gets ends the modal run that Message_Drawn starts.
 */
#include "runner/Dialog_Window.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Platform_Text.h"
#include "runner/Dialog_Paint.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// Margins, the space between buttons and the caption bar's height, all in the dialog's own pixels.
constexpr int32_t kPad = 12, kGap = 8, kCaptionBar = 24;
constexpr int32_t kButtonFace = 0xE1E1E1, kButtonEdge = 0xADADAD;
constexpr int32_t kWrapWidth = 480; // text wider than this wraps when the dialog has no width of its own

// The byte offset in the shown label of the caption's shortcut letter, or npos.
size_t ShortcutOffset(std::string_view caption) {
  // shown counts bytes of the shown label: each byte other than '&' is one, and a doubled "&&" is
  // one shown '&'. For "Sa&ve" it counts S and a, then meets '&' before v and returns 2; "A&&B"
  // has no shortcut.
  size_t shown = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      ++shown;
      continue;
    }
    if (i + 1 < caption.size() && caption[i + 1] == '&') {
      ++shown, ++i;
      continue;
    }
    // A lone '&' as the last byte marks no letter.
    return i + 1 < caption.size() ? shown : std::string::npos;
  }
  return std::string::npos;
}

} // namespace

CMessageWindow::CMessageWindow(RMessageRequest request)
    : mw_dialog(std::move(request)), mw_look(DialogState().ds_message) {
  mw_textfont = Dialog_Font(mw_look.ml_textfont);
  mw_buttonfont = Dialog_Font(mw_look.ml_buttonfont);
  mw_inputfont = Dialog_Font(mw_look.ml_inputfont);
  if (const CBackground* back = Backgrounds().Get(mw_look.ml_background))
    mw_background = Dialog_Texture(back->i_bitmap, mw_look.ml_transparent);
  // Only a sprite with at least one image gives button images; otherwise mw_images stay -1 and the
  // buttons are drawn as flat rectangles. With two images, the pressed texture uses image min(2,
  // 1) = 1.
  if (const CSprite* sprite = Sprites().Get(mw_look.ml_button); sprite && sprite->Count() > 0) {
    const TBitmap32& first = sprite->i_bitmap[0];
    std::optional<int32_t> clear;
    // With masking, the first image's bottom-left pixel colour becomes transparent in all three
    // textures.
    if (mw_look.ml_buttonmasked) clear = PixelColor(first.GetPixel(0, first.s_h - 1));
    // A missing image repeats the one before it.
    for (int32_t k = 0; k < 3; ++k)
      mw_images[size_t(k)] =
          Dialog_Texture(sprite->i_bitmap[size_t(std::min(k, sprite->Count() - 1))], clear);
    // The button size comes from the first image alone.
    mw_imagew = first.s_w;
    mw_imageh = first.s_h;
  }
}

CMessageWindow::~CMessageWindow() {
  // -1 marks a texture that was never made, so only made ones are freed.
  for (const int32_t texture : {mw_background, mw_images[0], mw_images[1], mw_images[2]})
    if (texture >= 0) GR_Texture_Free(texture);
}

void CMessageWindow::Arrange(const RRect& client) {
  RMessageLayout& ly = mw_layout;
  const RMessageRequest& request = mw_dialog.Request();
  const CBackground* back = Backgrounds().Get(mw_look.ml_background);
  // Reset first, since ly_lines is appended to below and a hidden button must keep a zero
  // rectangle from the last paint.
  ly = RMessageLayout{};
  ly.ly_caption = mw_look.ml_caption ? kCaptionBar : 0;
  // The buttons' size: their images', else what their captions need.
  int32_t bw = mw_imagew, bh = mw_imageh;
  // Without button images the width is at least 75 and grows to the widest non-empty caption's
  // label plus 16; the height is the font height plus 10.
  if (mw_images[0] < 0) {
    bw = 75;
    for (const std::string& caption : request.mr_captions)
      if (!caption.empty()) bw = std::max(bw, mw_buttonfont->TextWidth(ButtonLabel(caption)) + 16);
    bh = mw_buttonfont->TextHeight() + 10;
  }
  int32_t shown = 0;
  for (const std::string& caption : request.mr_captions) shown += !caption.empty();
  // The width of the shown buttons and the gaps between them: two buttons of 75 give 2*75 + 8 =
  // 158.
  const int32_t row = shown * bw + std::max(shown - 1, 0) * kGap;
  // A look width of 1 or more fixes the width; otherwise a background fixes it at the background's
  // width, and 0 lets the content decide.
  const int32_t fixedw = mw_look.ml_width >= 1 ? mw_look.ml_width : back ? back->GetWidth() : 0;
  // Without a fixed width, wrapping is capped at kWrapWidth and at the client width minus padding,
  // never below 40: a 300-wide client wraps at 276.
  const int32_t wrap = fixedw ? fixedw - 2 * kPad : std::min(kWrapWidth, std::max(client.w - 2 * kPad, 40));
  size_t start = 0;
  const std::string& text = request.mr_text;
  // Each piece between newlines goes to Text_Split, including an empty piece after a trailing
  // newline. find's npos is clamped to the size, and start then passes the size, which ends the
  // loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    for (std::string& line :
         Text_Split(std::string_view(text).substr(start, end - start), wrap, *mw_textfont))
      ly.ly_lines.push_back(std::move(line));
    start = end + 1;
  }
  int32_t widest = 0;
  for (const std::string& line : ly.ly_lines) widest = std::max(widest, mw_textfont->TextWidth(line));
  ly.ly_lineheight = mw_textfont->TextHeight();
  const int32_t fieldh = request.mr_textfield ? mw_inputfont->TextHeight() + 8 : 0;
  // Without a fixed width: the widest of the text, the button row and a minimum of 240 with a
  // field or 160 without.
  ly.ly_width =
      fixedw ? fixedw : std::max({widest + 2 * kPad, row + 2 * kPad, request.mr_textfield ? 240 : 160});
  const int32_t texth = int32_t(ly.ly_lines.size()) * ly.ly_lineheight;
  // Stacks caption, pad, text, the field with its pad, pad, buttons and pad. With no caption, two
  // lines of 16, no field and buttons of 26: 12+32+12+26+12 = 94.
  const int32_t natural = ly.ly_caption + kPad + texth + (fieldh ? kPad + fieldh : 0) + kPad + bh + kPad;
  ly.ly_height = mw_look.ml_height >= 1 ? mw_look.ml_height : natural;
  ly.ly_textx = kPad;
  ly.ly_texty = ly.ly_caption + kPad;
  if (fieldh) ly.ly_field = {kPad, ly.ly_texty + texth + kPad, ly.ly_width - 2 * kPad, fieldh};
  // The shown buttons are centred as one row; hidden ones take no space.
  int32_t x = (ly.ly_width - row) / 2;
  for (size_t b = 0; b < 3; ++b) {
    if (request.mr_captions[b].empty()) continue;
    // Buttons sit kPad above the bottom, so a fixed height shorter than the natural one can put
    // them over the text.
    ly.ly_buttons[b] = {x, ly.ly_height - kPad - bh, bw, bh};
    x += bw + kGap;
  }
  mw_client = client;
  // The client and placement are kept for ButtonAt and for the camera in Paint.
  mw_place = DialogPlace(ly.ly_width, ly.ly_height, mw_look.ml_left, mw_look.ml_top, client);
}

int32_t CMessageWindow::ButtonAt(int32_t x, int32_t y) const {
  // From client pixels to the dialog's own.
  const int32_t dx = int32_t(std::floor((x - mw_place.dp_x) / mw_place.dp_scale));
  const int32_t dy = int32_t(std::floor((y - mw_place.dp_y) / mw_place.dp_scale));
  // Gives 1 to 3, or 0 for none, in the numbering of mw_hover and mw_pressed.
  for (int32_t b = 0; b < 3; ++b)
    if (Dialog_Inside(mw_layout.ly_buttons[size_t(b)], dx, dy)) return b + 1;
  return 0;
}

void CMessageWindow::Answered(std::optional<int32_t> answer) {
  // An empty answer leaves the dialog open but still repaints it, as the key may have changed the
  // field.
  if (answer) mw_answer = answer;
  mw_dirty = true;
}

void CMessageWindow::OnEvent(const REvent& event) {
  constexpr int32_t kShift = 16, kControl = 17, kAlt = 18, kLeftControl = 162, kRightAlt = 165;
  // A key counts as control by its key code or by a side code from kLeftControl to 163, and as alt
  // from 164 to kRightAlt.
  const bool control = event.ev_key == kControl || (event.ev_side >= kLeftControl && event.ev_side <= 163);
  const bool alt = event.ev_key == kAlt || (event.ev_side >= 164 && event.ev_side <= kRightAlt);
  if (mw_answer) return; // the rest of a replayed step's events come too late
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    // Modifier state is kept from key downs and ups and handed to the dialog with each key.
    if (control) mw_ctrl = true;
    if (alt) mw_alt = true;
    // A modifier or shift press alone never reaches the dialog.
    if (control || alt || event.ev_key == kShift) return;
    return Answered(
        mw_dialog.KeyDown(event.ev_key, mw_alt, mw_ctrl,
                          mw_ctrl && event.ev_key == 'V' ? Clipboard().GetText() : std::string()));
  case EEventKind::KeyUp:
    if (control) mw_ctrl = false;
    if (alt) mw_alt = false;
    return;
  case EEventKind::Character: {
    // Characters under Ctrl or Alt, control codes below 32 and DEL never enter the field.
    if (mw_ctrl || mw_alt || event.ev_character < 32 || event.ev_character == 127) return;
    std::string typed;
    AppendUtf8(typed, event.ev_character);
    return Answered(mw_dialog.Typed(typed));
  }
  case EEventKind::MouseMove: {
    const int32_t hover = ButtonAt(event.ev_x, event.ev_y);
    // Repaints only when the hovered button changes.
    mw_dirty |= hover != mw_hover;
    mw_hover = hover;
    return;
  }
  case EEventKind::MouseDown:
    if (event.ev_button != 1) return;
    // The press remembers the button under the mouse; a click counts only if the release is over
    // that same button.
    mw_pressed = mw_hover;
    mw_dirty = true;
    return;
  case EEventKind::MouseUp:
    if (event.ev_button != 1) return;
    // mw_pressed 0 means the press began off every button, so nothing is clicked.
    if (mw_pressed && mw_pressed == mw_hover) Answered(mw_dialog.Click(mw_pressed));
    mw_pressed = 0;
    mw_dirty = true;
    return;
  // Closing the window closes the dialog as Esc does.
  case EEventKind::Close: mw_answer = 0; return;
  case EEventKind::Resized:
  case EEventKind::Exposed: mw_dirty = true; return;
  default: return;
  }
}

void CMessageWindow::DrawButton(int32_t b, double alpha) const {
  const RRect& r = mw_layout.ly_buttons[size_t(b - 1)];
  if (r.w <= 0) return;
  // Pressed needs the mouse still over the button, so dragging off shows it raised.
  const bool pressed = mw_pressed == b && mw_hover == b, hover = mw_hover == b;
  if (mw_images[0] >= 0) {
    const int32_t image = mw_images[size_t(pressed ? 2 : hover ? 1 : 0)];
    GR_Draw_Transformed(image, r.x, r.y, 1, 1, 0, 0, 0, 0xFFFFFF, alpha);
  } else {
    Dialog_Fill(r, kButtonFace, alpha);
    Dialog_Outline(r, hover ? kDialogSelection : kButtonEdge, alpha);
  }
  const std::string& caption = mw_dialog.Request().mr_captions[size_t(b - 1)];
  const std::string label = ButtonLabel(caption);
  const CFont& font = *mw_buttonfont;
  const int32_t colour = hover ? mw_look.ml_mousecolor : mw_look.ml_buttonfont.df_color;
  // The label is centred and moves 1 pixel right and down while pressed.
  const int32_t tx = r.x + (r.w - font.TextWidth(label)) / 2 + (pressed ? 1 : 0);
  const int32_t ty = r.y + (r.h - font.TextHeight()) / 2 + (pressed ? 1 : 0);
  Font_DrawString(font, tx, ty, label, colour, alpha);
  // Underlines the shortcut letter. NextCodePoint gives the byte span of that one character. The
  // widths of the text before it and of the character place a 1-pixel line on the font's bottom
  // row, at least 1 wide.
  if (const size_t at = ShortcutOffset(caption); at != std::string::npos && at < label.size()) {
    size_t next = at;
    NextCodePoint(label, next);
    const int32_t ux = tx + font.TextWidth(label.substr(0, at)),
                  uw = font.TextWidth(label.substr(at, next - at));
    Dialog_Fill({ux, ty + font.TextHeight() - 1, std::max(uw, 1), 1}, colour, alpha);
  }
}

void CMessageWindow::DrawField(double alpha) const {
  const RRect& r = mw_layout.ly_field;
  if (r.w <= 0) return;
  Dialog_Fill(r, mw_look.ml_inputcolor, alpha);
  Dialog_Outline(r, kDialogOutline, alpha);
  const CFont& font = *mw_inputfont;
  const std::string& text = mw_dialog.Field();
  // A long text scrolls so that the caret stays in view.
  const int32_t inner = r.w - 8, caretx = font.TextWidth(text.substr(0, mw_dialog.Caret()));
  // Example: an inner width of 200 and a caret at 250 scroll by 50, keeping the caret at the right
  // edge.
  const int32_t scroll = std::max(caretx - inner, 0);
  const int32_t tx = r.x + 4 - scroll, ty = r.y + 4;
  int32_t colour = mw_look.ml_inputfont.df_color;
  // With everything selected, a selection bar no wider than the inner width lies behind white
  // text, and the caret is not drawn.
  if (mw_dialog.AllSelected() && !text.empty()) {
    Dialog_Fill({tx, ty, std::min(font.TextWidth(text), inner), font.TextHeight()}, kDialogSelection, alpha);
    colour = 0xFFFFFF;
  }
  Font_DrawString(font, tx, ty, text, colour, alpha);
  if (!mw_dialog.AllSelected() || text.empty())
    Dialog_Fill({tx + caretx, ty, 1, font.TextHeight()}, mw_look.ml_inputfont.df_color, alpha);
}

void CMessageWindow::Paint(int32_t width, int32_t height) {
  mw_dirty = false;
  const RRect client = Window_Client();
  // The layout is rebuilt on every paint, so resizes and field edits take effect at once.
  Arrange({client.x, client.y, width, height});
  const RMessageLayout& ly = mw_layout;
  // ml_alpha over 255: 128 gives about 0.502.
  const double alpha = mw_look.ml_alpha / 255.0;
  Dialog_Camera(mw_place, width, height);
  const RRect whole{0, 0, ly.ly_width, ly.ly_height};
  if (mw_background >= 0) {
    const CBackground* back = Backgrounds().Get(mw_look.ml_background);
    // The background is stretched to the dialog's size; max with 1 keeps a zero-sized image from
    // dividing by zero.
    GR_Draw_Transformed(mw_background, 0, 0, double(ly.ly_width) / std::max(back->GetWidth(), 1),
                        double(ly.ly_height) / std::max(back->GetHeight(), 1), 0, 0, 0, 0xFFFFFF, alpha);
  } else {
    Dialog_Fill(whole, kDialogFace, alpha);
    // Only the plain face gets this outline; a caption draws the outline in its own colour below.
    if (!ly.ly_caption) Dialog_Outline(whole, kDialogOutline, alpha);
  }
  if (ly.ly_caption) {
    Dialog_Fill({0, 0, ly.ly_width, ly.ly_caption}, kDialogCaption, alpha);
    Dialog_Outline(whole, kDialogCaption, alpha);
    const CFont& font = *mw_buttonfont;
    // The caption text is white, in the button font, centred in the bar's height.
    Font_DrawString(font, 8, (ly.ly_caption - font.TextHeight()) / 2, mw_look.ml_captiontext, 0xFFFFFF,
                    alpha);
  }
  for (size_t k = 0; k < ly.ly_lines.size(); ++k)
    Font_DrawString(*mw_textfont, ly.ly_textx, ly.ly_texty + int32_t(k) * ly.ly_lineheight, ly.ly_lines[k],
                    mw_look.ml_textfont.df_color, alpha);
  DrawField(alpha);
  for (int32_t b = 1; b <= 3; ++b) DrawButton(b, alpha);
}

std::optional<int32_t> Message_Drawn(RMessageRequest request, std::string* field) {
  // Taken before request moves into the window; it is the answer when the run ends without one.
  const int32_t first = FirstButton(request);
  CMessageWindow window(std::move(request));
  if (!Modal_Run(window)) return std::nullopt;
  if (field) *field = window.Field();
  return window.Answer().value_or(first);
}

} // namespace vl
