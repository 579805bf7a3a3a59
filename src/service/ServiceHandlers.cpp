#include "service/ServiceHandlers.h"

#include "net/Fetch.h"
#include "service/ServiceNames.h"
#include "service/Ticker.h"
#include "service/UpdateDescription.h"
#include "text/Text.h"
#include "ui/Job.h"

namespace zorvik::service {

using namespace names;
using ui::EventKind;

namespace {

std::string ReadServiceText(const core::Context& ctx, const char* path) {
  return text::ToText(net::ReadUrlBytes(ctx.settings.serviceBase + path));
}

void InstallTicker(const core::Context& ctx, Ticker (*tickerOf)(core::ProgramState&)) {
  const std::string window = tickerOf(ctx.state).window;
  ctx.ui.On(window, DisplayTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { ShowNextText(ctx, tickerOf(ctx.state)); });
  ctx.ui.On(window, SlideTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { SlideText(ctx, tickerOf(ctx.state)); });
  ctx.ui.On(window, WaitTimer(), EventKind::Timer,
            [ctx, tickerOf](const ui::Event&) { EndHold(ctx, tickerOf(ctx.state)); });
}

// The update check's result, on the window thread.
void ApplyUpdateReading(const core::Context& ctx, const UpdateReading& reading) {
  ui::WindowLayer& ui = ctx.ui;
  if (reading.status != UpdateReadStatus::kRead) {
    ui.ShowMessage(UpdateCheckFailed(), ui::kMbOk);
    return;
  }
  const UpdateDescription& newest = reading.description;
  if (newest.version == ctx.settings.version) {
    LoadAnnouncement(ctx);
    return;
  }
  // Any other version counts as newer: the user cannot go on with this one. Once the message
  // is closed, the download opens and the program ends.
  ui.SetDisabled(kMainWindow, "", true);
  ui.ShowMessage(NewVersionMessage(newest), ui::kMbInformation, {},
                 [ctx, download = newest.downloadAddress](int) {
                   ctx.ui.OpenAddress(download);
                   ctx.ui.ExitProgram(0);
                 });
}

// The announcement's text and link, and the main ticker's lists.
struct AnnouncementTexts {
  std::string text;
  std::string link;
  TickerLists ticker;
};

}  // namespace

void Install(const core::Context& ctx) {
  InstallTicker(ctx, MainTicker);
  InstallTicker(ctx, BookTicker);
}

void CheckForUpdate(const core::Context& ctx) {
  ui::RunJob(
      ctx.ui,
      [ctx] {
        return ReadUpdateDescription(
            net::ReadUrlBytes(ctx.settings.serviceBase + kUpdateDescription));
      },
      [ctx](const UpdateReading& reading) { ApplyUpdateReading(ctx, reading); });
}

void LoadAnnouncement(const core::Context& ctx) {
  ui::RunJob(
      ctx.ui,
      [ctx] {
        return AnnouncementTexts{ReadServiceText(ctx, kAnnouncementText),
                                 ReadServiceText(ctx, kAnnouncementLink),
                                 ReadTickerLists(ctx, MainTicker(ctx.state))};
      },
      [ctx](AnnouncementTexts a) {
        ctx.ui.SetText(kMainWindow, names::Announcement(), a.text);
        ctx.ui.SetLink(kMainWindow, names::Announcement(), a.link);
        ApplyTickerLists(ctx, MainTicker(ctx.state), std::move(a.ticker));
      });
}

void LoadMainTicker(const core::Context& ctx) { LoadTicker(ctx, MainTicker(ctx.state)); }

void LoadBookTicker(const core::Context& ctx) {
  // A service host that hangs must not hold up the book window, whose ticker starts when its
  // files arrive, or never.
  LoadTicker(ctx, BookTicker(ctx.state));
}

}  // namespace zorvik::service
