#pragma once
// A window's ticker: a link box in a 20-pixel strip that shows one text of the service host's
// list after another, sliding the old one up and out and the next one in from below, on three
// timers (display, slide, wait). Both windows run the same handlers on their own controls,
// lists and index.

#include <string>
#include <vector>

#include "core/Context.h"

namespace zorvik::service {

struct Ticker {
  std::string window;
  core::TickerState& state;
  const char* textsPath;  // under the service host
  const char* linksPath;
};

Ticker MainTicker(core::ProgramState& state);
Ticker BookTicker(core::ProgramState& state);

// The two lists as the service host gives them.
struct TickerLists {
  std::vector<std::string> texts;
  std::vector<std::string> links;
};

// Reads both lists (off the window thread; touches no control).
TickerLists ReadTickerLists(const core::Context& ctx, const Ticker& ticker);
// With texts, replaces the window's lists and starts the display timer. An empty texts list
// leaves lists and timers as they are.
void ApplyTickerLists(const core::Context& ctx, const Ticker& ticker, TickerLists lists);
// Both: the lists read off the window thread, applied on it when they arrive, if the window is
// still open.
void LoadTicker(const core::Context& ctx, const Ticker& ticker);

// The display timer: puts the next text and its link in place and starts the slide.
void ShowNextText(const core::Context& ctx, const Ticker& ticker);
// The slide timer: moves the text up 2 pixels; out at the top it comes back from below for
// the next text, and at rest it holds.
void SlideText(const core::Context& ctx, const Ticker& ticker);
// The wait timer: the hold is over, the slide goes on.
void EndHold(const core::Context& ctx, const Ticker& ticker);

}  // namespace zorvik::service
