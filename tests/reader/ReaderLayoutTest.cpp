/*
 * Checks LayoutBookWindow, which returns an ordered list of ControlMove steps, each naming one
 * control and setting any of its left, top, width or height. Apply plays the steps in order so
 * that each control's final place can be compared, with later steps overwriting only the fields
 * they set. The tests pin the sixteen-step order, the final places for a 760×560 client with the
 * side panel shown and hidden, and how halved widths and negative sizes are truncated.
 */
#include "reader/ReaderLayout.h"

#include <gtest/gtest.h>

#include <map>

#include "reader/BookWindowNames.h"
#include "text/Gbk.h"

namespace zorvik::reader {
namespace {

using namespace names;

// A field stays empty when no step sets it. Defaulted equality compares all four fields, so an
// expected Place must name exactly the fields the layout touches.
struct Place {
  std::optional<int> left, top, width, height;
  bool operator==(const Place&) const = default;
};

// Lets gtest print a Place on failure, with "-" for an unset field.
void PrintTo(const Place& p, std::ostream* os) {
  auto v = [](std::optional<int> i) { return i ? std::to_string(*i) : std::string("-"); };
  *os << v(p.left) << "," << v(p.top) << " " << v(p.width) << "x" << v(p.height);
}

// Where each control ends up after all the steps.
std::map<std::string, Place> Apply(const std::vector<ControlMove>& moves) {
  std::map<std::string, Place> places;
  for (const ControlMove& m : moves) {
    // operator[] adds an empty Place the first time a control appears, so a step that sets nothing
    // still puts the control in the map.
    Place& p = places[m.control];
    // Only set fields overwrite, so a control moved twice keeps fields from its first step that
    // the second step leaves empty.
    if (m.left) p.left = m.left;
    if (m.top) p.top = m.top;
    if (m.width) p.width = m.width;
    if (m.height) p.height = m.height;
  }
  return places;
}

// The window's sizes from its layout: side panel 216 wide, the navigation labels 88 and 64
// wide, "返回简介(Enter)" at 197 from the layout before.
LayoutInput Window(int clientWidth, int clientHeight, int outerHeight, bool hidden) {
  // This is positional aggregate initialisation, so the argument order must match LayoutInput's
  // member order.
  return {clientWidth, clientHeight, outerHeight, hidden, 216, 197, 88, 64};
}

TEST(ReaderLayout, SixteenStepsInOrder) {
  const std::vector<ControlMove> moves = LayoutBookWindow(Window(760, 560, 600, false));
  const std::vector<std::string> order = {
      ReaderGroup(),   ReaderGroup(), InfoGroup(),   InfoGroup(),   Browser(),       Browser(),
      TickerStrip(),   SidePanel(),   ChapterList(), ChapterList(), DownloadAgain(), ReloadList(),
      PreviousLabel(), BackLabel(),   NextLabel(),   PanelSwitch()};
  ASSERT_EQ(moves.size(), order.size());
  // Streaming i names the failing step.
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(moves[i].control, order[i]) << i;
}

TEST(ReaderLayout, ClientOf760By560InAWindow600High) {
  using P = Place;
  // `_` marks a field that no step sets.
  const std::nullopt_t _ = std::nullopt;
  struct Case {
    bool hidden;
    std::map<std::string, Place> expected;
  };
  // With the panel shown the groups are 515 wide, so NextLabel is at 515 - (50 + 64 + 44) - 16 =
  // 341. The chapter list and the rows at 485 do not depend on whether the panel is hidden.
  const Case cases[] = {
      {false,
       {{ReaderGroup(), P{_, _, 515, 543}},
        {InfoGroup(), P{_, _, 515, 543}},
        {Browser(), P{_, _, 499, 502}},
        {TickerStrip(), P{534, _, _, _}},
        {SidePanel(), P{534, _, _, 503}},
        {ChapterList(), P{_, _, 207, 465}},
        {DownloadAgain(), P{_, 485, _, _}},
        {ReloadList(), P{_, 485, _, _}},
        {PreviousLabel(), P{50, 527, _, _}},
        {BackLabel(), P{197, 527, _, _}},
        {NextLabel(), P{341, 527, _, _}},
        {PanelSwitch(), P{490, 527, _, _}}}},
      {true,
       {{ReaderGroup(), P{_, _, 744, 543}},
        {InfoGroup(), P{_, _, 744, 543}},
        {Browser(), P{_, _, 728, 502}},
        {TickerStrip(), P{763, _, _, _}},
        {SidePanel(), P{763, _, _, 503}},
        {ChapterList(), P{_, _, 207, 465}},
        {DownloadAgain(), P{_, 485, _, _}},
        {ReloadList(), P{_, 485, _, _}},
        {PreviousLabel(), P{50, 527, _, _}},
        {BackLabel(), P{312, 527, _, _}},  // 744/2 - 44 - 16
        {NextLabel(), P{570, 527, _, _}},  // 744 - (50 + 64 + 44) - 16
        {PanelSwitch(), P{719, 527, _, _}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden ? "panel hidden" : "panel shown");
    EXPECT_EQ(Apply(LayoutBookWindow(Window(760, 560, 600, c.hidden))), c.expected);
  }
}

TEST(ReaderLayout, HalvesDropTheirFractionAtTheEnd) {
  LayoutInput in = Window(760, 560, 600, false);
  // Only backLeft changes here, and it moves PreviousLabel from 50 to 43.
  in.backLeft = 182;  // where the layout puts it: 91 - 32 - 16
  auto places = Apply(LayoutBookWindow(in));
  EXPECT_EQ(places[PreviousLabel()].left, 43);
  // 516 / 2 - 44 - 16 exactly, where 515 gave 197.5 and so 197.
  in.clientWidth = 761;
  places = Apply(LayoutBookWindow(in));
  // One more client pixel gives 198, so the half is dropped only after the whole sum, not at the
  // division.
  EXPECT_EQ(places[BackLabel()].left, 198);
  // A window too small for the panel: negative places, fractions dropped towards zero.
  in = Window(200, 50, 90, false);
  places = Apply(LayoutBookWindow(in));
  // Every size is derived from the client, so a 200-wide client gives a negative width, and left
  // and top stay unset.
  EXPECT_EQ(places[ReaderGroup()], (Place{std::nullopt, std::nullopt, -45, 33}));
  EXPECT_EQ(places[BackLabel()].left, -82);  // -22.5 - 44 - 16
}

}  // namespace
}  // namespace zorvik::reader
