#pragma once
// The pop-up menu as the runner draws it over the game: the items in a column from a point of the
// client area, kept inside the window. A click on an item, Enter on the highlighted one or an
// item's shortcut letter chooses it; Esc or a click elsewhere chooses none.

#include "runner/Dialog_Message.h"
#include "runner/Dialog_Paint.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

class CMenuWindow final : public CDrawnDialog {
public:
  // (x, y): where the menu opens, in client pixels.
  CMenuWindow(std::vector<RMenuItem> items, int32_t x, int32_t y);
  ~CMenuWindow() override;
  CMenuWindow(const CMenuWindow&) = delete;
  CMenuWindow& operator=(const CMenuWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return mn_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return mn_done; }
  // The index of the item chosen, -1 for none.
  int32_t Chosen() const { return mn_chosen; }

private:
  int32_t ItemAt(int32_t x, int32_t y) const;
  void Choose(int32_t index);
  void Move(int32_t step);

  std::vector<RMenuItem> mn_items;
  std::vector<RRect> mn_rects; // each item's place in client pixels
  std::unique_ptr<CFont> mn_font;
  int32_t mn_x, mn_y;
  int32_t mn_highlight = -1;
  int32_t mn_chosen = -1;
  bool mn_done = false, mn_dirty = true;
};

// Shows the menu until an item is chosen or none: the index chosen, -1 for none; nothing when it
// cannot be drawn.
std::optional<int32_t> Menu_Drawn(std::vector<RMenuItem> items, int32_t x, int32_t y);

} // namespace vl
