#include "service/ServiceHandlers.h"

#include "net/Fetch.h"
#include "net/Text.h"
#include "service/ServiceNames.h"
#include "service/Ticker.h"
#include "service/UpdateDescription.h"
#include "ui/Job.h"

namespace zorvik::service {

using namespace names;
using ui::EventKind;

namespace {

std::string ReadServiceText(const app::Context& ctx, const char* path) {
  return net::ToText(net::ReadUrlBytes(ctx.settings.serviceBase + path));
}

void InstallTicker(const app::Context& ctx, Ticker (*tickerOf)(app::ProgramState&)) {
  const std::string window = tickerOf(ctx.state).window;
  ctx.ui.On(window, DisplayTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { ShowNextText(ctx, tickerOf(ctx.state)); });
  ctx.ui.On(window, SlideTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { SlideText(ctx, tickerOf(ctx.state)); });
  ctx.ui.On(window, WaitTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { EndHold(ctx, tickerOf(ctx.state)); });
}

}  // namespace

void Install(const app::Context& ctx) {
  InstallTicker(ctx, MainTicker);
  InstallTicker(ctx, BookTicker);
}

void CheckForUpdate(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  const UpdateReading reading =
      ReadUpdateDescription(net::ReadUrlBytes(ctx.settings.serviceBase + kUpdateDescription));
  if (reading.status != UpdateReadStatus::kRead) {
    ui.MessageBox(UpdateCheckFailed(), ui::kMbOk);
    return;
  }
  const UpdateDescription& newest = reading.description;
  if (newest.version == ctx.settings.version) {
    LoadAnnouncement(ctx);
    return;
  }
  // Any other version counts as newer: the user cannot go on with this one.
  ui.SetDisabled(kMainWindow, "", true);
  ui.MessageBox(NewVersionMessage(newest), ui::kMbInformation);
  ui.OpenAddress(newest.downloadAddress);
  ui.ExitProgram(0);
}

void LoadAnnouncement(const app::Context& ctx) {
  ctx.ui.SetText(kMainWindow, Announcement(), ReadServiceText(ctx, kAnnouncementText));
  ctx.ui.SetLink(kMainWindow, Announcement(), ReadServiceText(ctx, kAnnouncementLink));
  LoadMainTicker(ctx);
}

void LoadMainTicker(const app::Context& ctx) { LoadTicker(ctx, MainTicker(ctx.state)); }

void LoadBookTicker(const app::Context& ctx) {
  // Read off the window thread: a service host that hangs must not hold up the book window,
  // whose ticker starts when its files arrive, or never. A window closed meanwhile gets none.
  ui::RunJob(
      ctx.ui, [ctx] { return ReadTickerLists(ctx, BookTicker(ctx.state)); },
      [ctx](TickerLists lists) {
        if (ctx.ui.IsOpen(names::kBookWindow))
          ApplyTickerLists(ctx, BookTicker(ctx.state), std::move(lists));
      });
}

}  // namespace zorvik::service
