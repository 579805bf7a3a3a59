#pragma once
// Names and fixed texts of the book window that the reader's handlers use, as GBK.

#include <string>

#include "net/Gbk.h"

namespace zorvik::reader::names {

inline const std::string kBookWindow = "BookWindow";

// The reader: the chapter page and its navigation.
inline const std::string& ReaderGroup() { return net::Gbk("分组框1"); }
inline const std::string& PanelSwitch() { return net::Gbk("图片框1"); }
inline const std::string& BackLabel() { return net::Gbk("返回简介1"); }
inline const std::string& PreviousLabel() { return net::Gbk("上一章1"); }
inline const std::string& NextLabel() { return net::Gbk("下一章1"); }
inline const std::string& Browser() { return net::Gbk("超文本浏览框1"); }
// The ticker strip and the side panel with the chapter list.
inline const std::string& TickerStrip() { return net::Gbk("画板1"); }
inline const std::string& SidePanel() { return net::Gbk("分组框2"); }
inline const std::string& ListLoading() { return net::Gbk("加载中_"); }
inline const std::string& ChapterList() { return net::Gbk("超级列表框1"); }
inline const std::string& ReloadList() { return net::Gbk("更新章节_"); }
inline const std::string& DownloadAgain() { return net::Gbk("重新下载_"); }
// The book information.
inline const std::string& InfoGroup() { return net::Gbk("分组框3"); }
inline const std::string& InfoLoading() { return net::Gbk("加载中_1"); }
inline const std::string& Bookmark() { return net::Gbk("最近阅读_"); }
inline const std::string& LatestChapter() { return net::Gbk("最新章节_"); }
inline const std::string& UpdateTime() { return net::Gbk("更新时间_"); }
inline const std::string& Status() { return net::Gbk("小说状态_"); }
inline const std::string& Words() { return net::Gbk("字数统计_"); }
inline const std::string& Collections() { return net::Gbk("收藏量_"); }
inline const std::string& Recommends() { return net::Gbk("推荐量_"); }
inline const std::string& Reads() { return net::Gbk("阅读量_"); }
inline const std::string& Introduction() { return net::Gbk("小说内容_"); }
inline const std::string& Cover() { return net::Gbk("书籍封面_"); }
inline const std::string& Author() { return net::Gbk("作者_"); }
inline const std::string& Title() { return net::Gbk("书名_"); }
// The pop-up menu of a right click in the page, and its items by place.
inline const std::string& AddToShelfButton() { return net::Gbk("按钮1"); }
inline const std::string& VoteButton() { return net::Gbk("按钮2"); }
inline const std::string& TxtButton() { return net::Gbk("按钮3"); }
inline const std::string& PageMenu() { return net::Gbk("菜单"); }
inline constexpr int kSetBookmarkItem = 0;
inline constexpr int kPreviousItem = 1;
inline constexpr int kNextItem = 2;
inline constexpr int kAboutItem = 3;

// Virtual-key codes of the keys bound inside the page.
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyEnter = 0x0D;

inline const std::string& LastChapterMessage() { return net::Gbk("已经是最后一章!"); }
// A chapter whose address is no plain file name is neither written nor shown.
inline const std::string& ChapterNameRefused() {
  return net::Gbk("本章的地址不是有效的文件名,无法保存和显示本章!");
}

}  // namespace zorvik::reader::names
