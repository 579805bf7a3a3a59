#pragma once
// Names, addresses and fixed texts of the tickers, the announcement and the update check, as
// GBK. Both windows name their ticker controls alike. The window and control names are those of
// ui/ControlNames.h, which the layouts are built from.

#include <string>
#include <string_view>

#include "text/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::service::names {

inline const std::string kMainWindow = ui::names::main::kWindow;
inline const std::string kBookWindow = ui::names::book::kWindow;

inline const std::string& TickerText() { return text::Gbk(ui::names::main::kTickerText); }
inline const std::string& WaitTimer() { return text::Gbk(ui::names::main::kWaitTimer); }
inline const std::string& DisplayTimer() { return text::Gbk(ui::names::main::kDisplayTimer); }
inline const std::string& SlideTimer() { return text::Gbk(ui::names::main::kSlideTimer); }
inline const std::string& Announcement() { return text::Gbk(ui::names::main::kAnnouncement); }

// The ticker names above are the main window's and serve the book window as well.
static_assert(std::string_view(ui::names::main::kTickerText) == ui::names::book::kTickerText &&
                  std::string_view(ui::names::main::kWaitTimer) == ui::names::book::kWaitTimer &&
                  std::string_view(ui::names::main::kDisplayTimer) ==
                      ui::names::book::kDisplayTimer &&
                  std::string_view(ui::names::main::kSlideTimer) == ui::names::book::kSlideTimer,
              "both windows name their ticker controls alike");

// Paths under the service host.
inline constexpr char kAnnouncementText[] = "/ad/pagewisp/gg1.txt";
inline constexpr char kAnnouncementLink[] = "/ad/pagewisp/gg2.txt";
inline constexpr char kMainTickerTexts[] = "/ad/pagewisp/ad2.txt";
inline constexpr char kMainTickerLinks[] = "/ad/pagewisp/ad3.txt";
inline constexpr char kBookTickerTexts[] = "/ad/pagewisp/ad4.txt";
inline constexpr char kBookTickerLinks[] = "/ad/pagewisp/ad5.txt";
inline constexpr char kUpdateDescription[] = "/ad/pagewisp/up/update.xml";

inline const std::string& UpdateCheckFailed() { return text::Gbk("更新检测失败!!"); }

}  // namespace zorvik::service::names
