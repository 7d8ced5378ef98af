#pragma once
// The error window as the runner draws it over the game: the caption "Error Messages" over a
// client area of 499 × 361 (fitted into a smaller window), a read-only memo in a monospace face
// with a vertical scroll bar holding every message of the run, and the buttons Abort (the
// default), Ignore (hidden for a fatal error), Copy and Clear with their shortcut letters.

#include "platform/Platform_Dialogs.h"
#include "runner/Dialog_Paint.h"
#include "runner/Run_Error.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vl {

// Lines cut into pieces of at most columns characters. Cut at characters, not words, so that a
// line and the caret line under it keep their columns.
std::vector<std::string> WrapColumns(const std::vector<std::string>& lines, int32_t columns);

class CErrorWindow final : public CDrawnDialog {
public:
  CErrorWindow(TErrorMemo& memo, bool ignoreVisible);
  ~CErrorWindow() override;
  CErrorWindow(const CErrorWindow&) = delete;
  CErrorWindow& operator=(const CErrorWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return ew_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return ew_answer.has_value(); }
  // Abort or Ignore; closing it any other way is Abort.
  EErrorAnswer Answer() const { return ew_answer.value_or(EErrorAnswer::Abort); }

  static constexpr int32_t kClientW = 499, kClientH = 361, kCaption = 24;

private:
  void Press(EErrorAnswer button);
  void Scroll(int32_t lines);
  void Layout();
  int32_t ButtonAt(int32_t x, int32_t y) const;

  TErrorMemo& ew_memo;
  bool ew_ignore;
  std::unique_ptr<CFont> ew_font, ew_buttonfont;
  std::vector<std::string> ew_lines; // the memo wrapped to its width
  int32_t ew_top = 0;                // the first line shown
  int32_t ew_visible = 1;            // lines the memo shows at once
  bool ew_atend = true;              // kept scrolled to the end
  RDialogPlace ew_place;
  RRect ew_memorect{}, ew_bar{};
  std::array<RRect, 4> ew_buttons{}; // Abort, Ignore, Copy, Clear; w 0 when hidden
  int32_t ew_hover = -1;
  std::optional<EErrorAnswer> ew_answer;
  bool ew_alt = false;
  bool ew_dirty = true;
};

// Shows the window until Abort or Ignore; nothing when it cannot be drawn.
std::optional<EErrorAnswer> Error_Drawn(TErrorMemo& memo, bool ignoreVisible);

} // namespace vl
