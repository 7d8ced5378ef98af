#pragma once
// The high-score window as the runner draws it over the game: the caption, the ten ranks with
// their scores and the footer, in the table's font and colours over its background. The new
// entry's name is typed in place, shown followed by "|"; Esc or Enter closes it.

#include "runner/Dialog_Paint.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl {

class CTableWindow final : public CDrawnDialog {
public:
  // rank: the new entry's (1 to 10), 0 for none.
  explicit CTableWindow(int32_t rank);
  ~CTableWindow() override;
  CTableWindow(const CTableWindow&) = delete;
  CTableWindow& operator=(const CTableWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return tw_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return tw_done; }
  const std::string& Typed() const { return tw_typed; }

  static constexpr int32_t kWidth = 360, kHeight = 400;
  // The most a name can hold in the table's stored form.
  static constexpr size_t kMostTyped = 1008;

private:
  int32_t tw_rank;
  RHighscoreLook tw_look;
  std::unique_ptr<CFont> tw_font, tw_captionfont;
  int32_t tw_background = -1;
  std::string tw_typed;
  size_t tw_characters = 0;
  bool tw_done = false, tw_dirty = true;
};

// Shows the table until closed; the name typed, or nothing when it cannot be drawn.
std::optional<std::string> Table_Drawn(int32_t rank);

} // namespace vl
