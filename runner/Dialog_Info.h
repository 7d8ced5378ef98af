#pragma once
// The game information as the runner draws it over the game: its rich text on its colour, filling
// the game window when embedded, else in a window of its own size and place with the caption;
// scrolled by the wheel and the arrow and page keys, closed by Esc (released, when embedded), the
// close box or the game window's close button.

#include "runner/Dialog_Paint.h"
#include "runner/Dialog_Rich.h"
#include "runner/Help_Main.h"

#include <cstdint>
#include <memory>

namespace vl {

class CInfoWindow final : public CDrawnDialog {
public:
  explicit CInfoWindow(const RGameInfo& info);
  ~CInfoWindow() override;
  CInfoWindow(const CInfoWindow&) = delete;
  CInfoWindow& operator=(const CInfoWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return iw_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Covers(int32_t x, int32_t y) const override { return Dialog_Inside(iw_panel, ClientX(x), ClientY(y)); }
  bool Done() const override { return iw_done; }

  static constexpr int32_t kCaption = 24, kMargin = 4;

private:
  void Scroll(int32_t pixels);
  int32_t ClientX(int32_t x) const;
  int32_t ClientY(int32_t y) const;

  const RGameInfo& iw_info;
  RRichText iw_text;
  std::unique_ptr<CRichLayout> iw_layout;
  std::unique_ptr<CFont> iw_captionfont;
  int32_t iw_layoutwidth = -1;
  RDialogPlace iw_place;
  RRect iw_panel{}, iw_view{}, iw_close{};
  int32_t iw_top = 0;
  bool iw_done = false, iw_dirty = true;
};

// Shows the information until closed; false when it cannot be drawn.
bool Info_Drawn(const RGameInfo& info);

} // namespace vl
