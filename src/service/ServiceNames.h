#pragma once
// Names, addresses and fixed texts of the tickers, the announcement and the update check, as
// GBK. Both windows name their ticker controls alike.

#include <string>

#include "net/Gbk.h"

namespace zorvik::service::names {

inline const std::string kMainWindow = "MainWindow";
inline const std::string kBookWindow = "BookWindow";

inline const std::string& TickerText() { return net::Gbk("消息标签"); }
inline const std::string& WaitTimer() { return net::Gbk("消息等待时钟"); }
inline const std::string& DisplayTimer() { return net::Gbk("消息显示时钟"); }
inline const std::string& SlideTimer() { return net::Gbk("消息滑动时钟"); }
inline const std::string& Announcement() { return net::Gbk("公告"); }

// Paths under the service host.
inline constexpr char kAnnouncementText[] = "/ad/pagewisp/gg1.txt";
inline constexpr char kAnnouncementLink[] = "/ad/pagewisp/gg2.txt";
inline constexpr char kMainTickerTexts[] = "/ad/pagewisp/ad2.txt";
inline constexpr char kMainTickerLinks[] = "/ad/pagewisp/ad3.txt";
inline constexpr char kBookTickerTexts[] = "/ad/pagewisp/ad4.txt";
inline constexpr char kBookTickerLinks[] = "/ad/pagewisp/ad5.txt";
inline constexpr char kUpdateDescription[] = "/ad/pagewisp/up/update.xml";

inline const std::string& UpdateCheckFailed() { return net::Gbk("更新检测失败!!"); }

}  // namespace zorvik::service::names
