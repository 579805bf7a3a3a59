#pragma once
// The book window's layout arithmetic: where the reader, the side panel, the ticker strip and
// the navigation go for a window size. Pure; the handler applies the moves in their order.

#include <optional>
#include <string>
#include <vector>

namespace zorvik::reader {

struct LayoutInput {
  int clientWidth = 0;
  int clientHeight = 0;
  int outerHeight = 0;       // with title bar and borders, as the layout was drawn for them
  bool panelHidden = false;  // the side panel pushed out
  int sidePanelWidth = 0;    // 分组框2, which keeps its width
  int backLeft = 0;          // 返回简介1 before this layout
  int backWidth = 0;
  int previousWidth = 0;  // 上一章1
};

// One step: the control and what changes; the rest of its place and size stays.
struct ControlMove {
  std::string control;  // GBK
  std::optional<int> left, top, width, height;
  bool operator==(const ControlMove&) const = default;
};

// The sixteen steps, in order. Each step reads the sizes set before it; a half pixel stays
// exact inside a step and the result drops its fraction.
std::vector<ControlMove> LayoutBookWindow(const LayoutInput& in);

}  // namespace zorvik::reader
