/*
 * Runs a window's ticker on three timers and that window's TickerState. LoadTicker reads both
 * lists off the window thread, and ApplyTickerLists stores them and arms the display timer.
 * ShowNextText sets the next text and starts the slide. SlideText moves the text up until it
 * either leaves the top, wraps below and re-arms display, or reaches rest and arms the wait timer,
 * whose EndHold restarts the slide.
 */
#include "service/Ticker.h"

#include "net/Fetch.h"
#include "service/ServiceNames.h"
#include "service/TickerList.h"
#include "ui/Job.h"

namespace zorvik::service {

using namespace names;

namespace {

constexpr int kFirstShow = 100;  // ms from the load to the first text
constexpr int kHold = 3000;      // a text rests this long; one text alone is set again as often
constexpr int kSlideStep = 100;  // ms between 2-pixel steps
constexpr int kStep = 2;
// From 16, 2-pixel steps reach 0 after 8 steps and hold there; from 0, 8 more steps reach -16 and
// the text wraps below.
constexpr int kOutAbove = -16;  // the text has left the strip upwards...
constexpr int kInBelow = 16;    // ...and comes back from just below it

int CountOf(const std::vector<std::string>& list) { return static_cast<int>(list.size()); }

// The item at index, empty when the list is shorter.
std::string ItemAt(const std::vector<std::string>& list, int index) {
  return index >= 0 && index < CountOf(list) ? list[static_cast<size_t>(index)] : std::string();
}

}  // namespace

Ticker MainTicker(core::ProgramState& s) {
  return {kMainWindow, s.mainTicker, kMainTickerTexts, kMainTickerLinks};
}

Ticker BookTicker(core::ProgramState& s) {
  return {kBookWindow, s.bookTicker, kBookTickerTexts, kBookTickerLinks};
}

TickerLists ReadTickerLists(const core::Context& ctx, const Ticker& t) {
  const std::string texts = net::ReadUrlBytes(ctx.settings.serviceBase + t.textsPath);
  const std::string links = net::ReadUrlBytes(ctx.settings.serviceBase + t.linksPath);
  return {SplitTickerList(texts), SplitTickerList(links)};
}

void ApplyTickerLists(const core::Context& ctx, const Ticker& t, TickerLists lists) {
  if (lists.texts.empty()) return;
  t.state.texts = std::move(lists.texts);
  t.state.links = std::move(lists.links);
  ctx.ui.SetTimerPeriod(t.window, DisplayTimer(), kFirstShow);
}

void LoadTicker(const core::Context& ctx, const Ticker& t) {
  ui::RunJob(
      ctx.ui, [ctx, t] { return ReadTickerLists(ctx, t); },
      [ctx, t](TickerLists lists) {
        // The window may have closed while the lists were read; its controls and lists are then
        // left as they are.
        if (ctx.ui.IsOpen(t.window)) ApplyTickerLists(ctx, t, std::move(lists));
      });
}

void ShowNextText(const core::Context& ctx, const Ticker& t) {
  ui::WindowLayer& ui = ctx.ui;
  // It re-arms itself first, so with an empty list it still fires every 3000 ms and does nothing.
  ui.SetTimerPeriod(t.window, DisplayTimer(), kHold);
  const int count = CountOf(t.state.texts);
  if (count == 0) return;
  int next = t.state.next;
  // An index past the end wraps, so with 3 texts the index runs 0, 1, 2, 0.
  if (next >= count || next < 0) next = 0;
  ui.SetText(t.window, TickerText(), ItemAt(t.state.texts, next));
  // A links list shorter than the texts gives an empty link.
  ui.SetLink(t.window, TickerText(), ItemAt(t.state.links, next));
  t.state.next = next + 1;
  ui.SetTimerPeriod(t.window, SlideTimer(), kSlideStep);
}

void SlideText(const core::Context& ctx, const Ticker& t) {
  // A single text never slides; the display timer, re-armed at each hold, sets it again.
  if (CountOf(t.state.texts) < 2) return;
  ui::WindowLayer& ui = ctx.ui;
  // The display timer stays off while the text moves and is re-armed only when the text wraps
  // below.
  ui.SetTimerPeriod(t.window, DisplayTimer(), 0);
  const int top = ui.Top(t.window, TickerText()) - kStep;
  ui.Move(t.window, TickerText(), std::nullopt, top);
  if (top <= kOutAbove) {
    ui.Move(t.window, TickerText(), std::nullopt, kInBelow);
    // A 1 ms period makes the next text appear almost at once, while it sits just below the strip.
    ui.SetTimerPeriod(t.window, DisplayTimer(), 1);
    ui.SetTimerPeriod(t.window, SlideTimer(), 0);
  } else if (top == 0) {
    ui.SetTimerPeriod(t.window, SlideTimer(), 0);
    ui.SetTimerPeriod(t.window, WaitTimer(), kHold);
  }
}

void EndHold(const core::Context& ctx, const Ticker& t) {
  ctx.ui.SetTimerPeriod(t.window, WaitTimer(), 0);
  ctx.ui.SetTimerPeriod(t.window, SlideTimer(), kSlideStep);
}

}  // namespace zorvik::service
