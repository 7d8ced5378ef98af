#pragma once
// The message and input dialog as the runner draws it: over the game at the window's resolution,
// in the look the game set (background, button images, fonts, colours, caption, position, size,
// alpha), answered by the keys, typed text and clicks that reach it while it is shown modally.

#include "platform/Platform_Windows.h"
#include "runner/Dialog_Message.h"
#include "runner/Dialog_Paint.h"
#include "runner/Dialog_State.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vl {

class CFont;

// The parts of the message dialog in its own pixels.
struct RMessageLayout {
  int32_t ly_width = 0, ly_height = 0;
  int32_t ly_caption = 0; // the caption bar's height, 0 without
  int32_t ly_textx = 0, ly_texty = 0, ly_lineheight = 0;
  std::vector<std::string> ly_lines;
  RRect ly_field{};                  // w 0 when hidden
  std::array<RRect, 3> ly_buttons{}; // w 0 when hidden
};

class CMessageWindow final : public CDrawnDialog {
public:
  explicit CMessageWindow(RMessageRequest request);
  ~CMessageWindow() override;
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  void OnEvent(const REvent& event) override;
  // Draws and presents the dialog when something changed; false when nothing can be drawn.
  bool Dirty() const override { return mw_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return mw_answer.has_value(); }
  std::optional<int32_t> Answer() const { return mw_answer; }
  const std::string& Field() const { return mw_dialog.Field(); }

private:
  void Arrange(const RRect& client);
  int32_t ButtonAt(int32_t x, int32_t y) const;
  void Answered(std::optional<int32_t> answer);
  void DrawButton(int32_t b, double alpha) const;
  void DrawField(double alpha) const;

  CMessageDialog mw_dialog;
  RMessageLook mw_look;
  std::unique_ptr<CFont> mw_textfont, mw_buttonfont, mw_inputfont;
  int32_t mw_background = -1;                   // the dialog's own texture of the background
  std::array<int32_t, 3> mw_images{-1, -1, -1}; // of the button images: normal, under the mouse, pressed
  int32_t mw_imagew = 0, mw_imageh = 0;
  RMessageLayout mw_layout;
  RDialogPlace mw_place;
  RRect mw_client{};
  bool mw_dirty = true;
  int32_t mw_hover = 0, mw_pressed = 0; // buttons 1 to 3, 0 none
  bool mw_alt = false, mw_ctrl = false;
  std::optional<int32_t> mw_answer;
};

// Shows the dialog until it is answered: the button chosen, 0 for Esc; with nothing more to come
// (a replay used up, the game stopping) the answer Enter would give. field takes the text field's
// text. Nothing when it cannot be drawn.
std::optional<int32_t> Message_Drawn(RMessageRequest request, std::string* field = nullptr);

} // namespace vl
