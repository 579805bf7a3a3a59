#pragma once
// Names and fixed texts of the book window that the reader's handlers use, as GBK. The window,
// control and menu names are those of ui/ControlNames.h, which the layouts are built from.

#include <string>

#include "text/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::reader::names {

inline const std::string kBookWindow = ui::names::book::kWindow;

// The reader: the chapter page and its navigation.
inline const std::string& ReaderGroup() { return text::Gbk(ui::names::book::kReaderGroup); }
inline const std::string& PanelSwitch() { return text::Gbk(ui::names::book::kPanelSwitch); }
inline const std::string& BackLabel() { return text::Gbk(ui::names::book::kBackLabel); }
inline const std::string& PreviousLabel() { return text::Gbk(ui::names::book::kPreviousLabel); }
inline const std::string& NextLabel() { return text::Gbk(ui::names::book::kNextLabel); }
inline const std::string& Browser() { return text::Gbk(ui::names::book::kBrowser); }
// The ticker strip and the side panel with the chapter list.
inline const std::string& TickerStrip() { return text::Gbk(ui::names::book::kTickerStrip); }
inline const std::string& SidePanel() { return text::Gbk(ui::names::book::kSidePanel); }
inline const std::string& ListLoading() { return text::Gbk(ui::names::book::kListLoading); }
inline const std::string& ChapterList() { return text::Gbk(ui::names::book::kChapterList); }
inline const std::string& ReloadList() { return text::Gbk(ui::names::book::kReloadList); }
inline const std::string& DownloadAgain() { return text::Gbk(ui::names::book::kDownloadAgain); }
// The book information.
inline const std::string& InfoGroup() { return text::Gbk(ui::names::book::kInfoGroup); }
inline const std::string& InfoLoading() { return text::Gbk(ui::names::book::kInfoLoading); }
inline const std::string& Bookmark() { return text::Gbk(ui::names::book::kBookmark); }
inline const std::string& LatestChapter() { return text::Gbk(ui::names::book::kLatestChapter); }
inline const std::string& UpdateTime() { return text::Gbk(ui::names::book::kUpdateTime); }
inline const std::string& Status() { return text::Gbk(ui::names::book::kStatus); }
inline const std::string& Words() { return text::Gbk(ui::names::book::kWords); }
inline const std::string& Collections() { return text::Gbk(ui::names::book::kCollections); }
inline const std::string& Recommends() { return text::Gbk(ui::names::book::kRecommends); }
inline const std::string& Reads() { return text::Gbk(ui::names::book::kReads); }
inline const std::string& Introduction() { return text::Gbk(ui::names::book::kIntroduction); }
inline const std::string& Cover() { return text::Gbk(ui::names::book::kCover); }
inline const std::string& Author() { return text::Gbk(ui::names::book::kAuthor); }
inline const std::string& Title() { return text::Gbk(ui::names::book::kTitle); }
// The pop-up menu of a right click in the page, and its items by place.
inline const std::string& AddToShelfButton() {
  return text::Gbk(ui::names::book::kAddToShelfButton);
}
inline const std::string& VoteButton() { return text::Gbk(ui::names::book::kVoteButton); }
inline const std::string& TxtButton() { return text::Gbk(ui::names::book::kTxtButton); }
inline const std::string& PageMenu() { return text::Gbk(ui::names::book::kPageMenu); }
inline constexpr int kSetBookmarkItem = 0;
inline constexpr int kPreviousItem = 1;
inline constexpr int kNextItem = 2;
inline constexpr int kAboutItem = 3;
inline constexpr int kNightItem = 4;
// Where the reader left off, and the clock that keeps the place while the page is read.
inline const std::string& ContinueLabel() { return text::Gbk(ui::names::book::kContinueLabel); }
inline const std::string& PositionTimer() { return text::Gbk(ui::names::book::kPositionTimer); }
inline const std::string& ContinuePrefix() { return text::Gbk("继续阅读："); }
inline const std::string& DownloadLabel() { return text::Gbk(ui::names::book::kDownloadLabel); }
// At the top of a chapter shown from the cache folder because the site could not be reached.
inline const std::string& OfflineNotice() {
  return text::Gbk("离线：网站无法连接，显示的是已保存的章节");
}
// At the top of a chapter page the site sent whole but in a markup the reader no longer knows.
inline const std::string& SiteChangedNotice() {
  return text::Gbk("网站页面格式已变化，暂时无法读取");
}

// Virtual-key codes of the keys bound inside the page.
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyEnter = 0x0D;

inline const std::string& LastChapterMessage() { return text::Gbk("已经是最后一章!"); }
// A chapter whose address is no plain file name is neither written nor shown.
inline const std::string& ChapterNameRefused() {
  return text::Gbk("本章的地址不是有效的文件名,无法保存和显示本章!");
}

}  // namespace zorvik::reader::names
