#pragma once
// The names of the windows, and of the controls and menus that handlers address, written once:
// the layout tables (Layouts.cpp) build those controls under these names, and the names headers
// of the features hand them to their handlers as GBK. Names are UTF-8 here, as in the tables.
//
// Each window's kAll lists every control and menu name declared for it; the layout tests hold
// each of them against the window's table, so a name declared here that the window lacks fails
// there, and a name a handler spells wrong fails to compile. A name added here goes into kAll.

namespace zorvik::ui::names {

namespace main {

inline constexpr char kWindow[] = "MainWindow";

// Top bar: the ticker and the search field.
inline constexpr char kWaitTimer[] = "消息等待时钟";
inline constexpr char kDisplayTimer[] = "消息显示时钟";
inline constexpr char kSlideTimer[] = "消息滑动时钟";
inline constexpr char kTickerText[] = "消息标签";
inline constexpr char kSearchBox[] = "编辑框1";
inline constexpr char kSearchButton[] = "按钮1";
// The login box and the member panel.
inline constexpr char kUserNameBox[] = "用户名_";
inline constexpr char kPasswordBox[] = "密码_";
inline constexpr char kLoginButton[] = "登陆_";
inline constexpr char kRegisterButton[] = "按钮2";
inline constexpr char kMemberPanel[] = "会员信息";
inline constexpr char kNicknameLabel[] = "会员昵称_";
inline constexpr char kPointsLabel[] = "会员积分_";
inline constexpr char kCapacityLabel[] = "可藏书数_";
inline constexpr char kTypeLabel[] = "会员类型_";
inline constexpr char kShelfLabel[] = "我的书架_";
inline constexpr char kLogoutLabel[] = "退出登陆_";
// Opens the reading history; over the user centre, shown before and after login.
inline constexpr char kHistoryLabel[] = "阅读记录_";
// The book list with its paging controls, and the announcement below it.
inline constexpr char kListGroup[] = "分组框3";
inline constexpr char kBookList[] = "超级列表框1";
inline constexpr char kLoadingPanel[] = "加载中_";
inline constexpr char kFirstPage[] = "首页_";
inline constexpr char kPreviousPage[] = "上一页_";
inline constexpr char kNextPage[] = "下一页_";
inline constexpr char kLastPage[] = "最后页_";
inline constexpr char kPageBox[] = "编辑框2";
inline constexpr char kGoButton[] = "GO_";
inline constexpr char kPageText[] = "页码_";
inline constexpr char kAnnouncement[] = "公告";

inline constexpr const char* kAll[] = {
    kWaitTimer,   kDisplayTimer,  kSlideTimer,  kTickerText,     kSearchBox,    kSearchButton,
    kUserNameBox, kPasswordBox,   kLoginButton, kRegisterButton, kMemberPanel,  kNicknameLabel,
    kPointsLabel, kCapacityLabel, kTypeLabel,   kShelfLabel,     kLogoutLabel,  kListGroup,
    kBookList,    kLoadingPanel,  kFirstPage,   kPreviousPage,   kNextPage,     kLastPage,
    kPageBox,     kGoButton,      kPageText,    kAnnouncement,   kHistoryLabel,
};

}  // namespace main

namespace book {

inline constexpr char kWindow[] = "BookWindow";

// The reader: the chapter page and its navigation.
inline constexpr char kReaderGroup[] = "分组框1";
inline constexpr char kPanelSwitch[] = "图片框1";
inline constexpr char kBackLabel[] = "返回简介1";
inline constexpr char kPreviousLabel[] = "上一章1";
inline constexpr char kNextLabel[] = "下一章1";
inline constexpr char kBrowser[] = "超文本浏览框1";
// The ticker; its controls are named as in the main window.
inline constexpr char kTickerStrip[] = "画板1";
inline constexpr char kTickerText[] = "消息标签";
inline constexpr char kSlideTimer[] = "消息滑动时钟";
inline constexpr char kDisplayTimer[] = "消息显示时钟";
inline constexpr char kWaitTimer[] = "消息等待时钟";
// The side panel with the chapter list.
inline constexpr char kSidePanel[] = "分组框2";
inline constexpr char kListLoading[] = "加载中_";
inline constexpr char kChapterList[] = "超级列表框1";
inline constexpr char kReloadList[] = "更新章节_";
inline constexpr char kDownloadAgain[] = "重新下载_";
// The book information and its buttons.
inline constexpr char kInfoGroup[] = "分组框3";
inline constexpr char kInfoLoading[] = "加载中_1";
inline constexpr char kTxtButton[] = "按钮3";
inline constexpr char kVoteButton[] = "按钮2";
inline constexpr char kAddToShelfButton[] = "按钮1";
inline constexpr char kBookmark[] = "最近阅读_";
inline constexpr char kLatestChapter[] = "最新章节_";
inline constexpr char kUpdateTime[] = "更新时间_";
inline constexpr char kStatus[] = "小说状态_";
inline constexpr char kWords[] = "字数统计_";
inline constexpr char kCollections[] = "收藏量_";
inline constexpr char kRecommends[] = "推荐量_";
inline constexpr char kReads[] = "阅读量_";
inline constexpr char kIntroduction[] = "小说内容_";
inline constexpr char kCover[] = "书籍封面_";
inline constexpr char kAuthor[] = "作者_";
inline constexpr char kTitle[] = "书名_";
// The pop-up menu of a right click in the page.
inline constexpr char kPageMenu[] = "菜单";
// Where the reader left off last time, and the clock that keeps the place while reading.
inline constexpr char kContinueLabel[] = "继续阅读_";
inline constexpr char kPositionTimer[] = "位置时钟";
// Opens the window that downloads the whole book.
inline constexpr char kDownloadLabel[] = "全本下载_";

inline constexpr const char* kAll[] = {
    kReaderGroup,   kPanelSwitch,   kBackLabel,
    kPreviousLabel, kNextLabel,     kBrowser,
    kTickerStrip,   kTickerText,    kSlideTimer,
    kDisplayTimer,  kWaitTimer,     kSidePanel,
    kListLoading,   kChapterList,   kReloadList,
    kDownloadAgain, kInfoGroup,     kInfoLoading,
    kTxtButton,     kVoteButton,    kAddToShelfButton,
    kBookmark,      kLatestChapter, kUpdateTime,
    kStatus,        kWords,         kCollections,
    kRecommends,    kReads,         kIntroduction,
    kCover,         kAuthor,        kTitle,
    kPageMenu,      kContinueLabel, kPositionTimer,
    kDownloadLabel,
};

}  // namespace book

namespace shelf {

inline constexpr char kWindow[] = "BookshelfWindow";

inline constexpr char kShelfList[] = "超级列表框1";
inline constexpr char kCountLabel[] = "标签1";
// The pop-up menu of a right click in the list.
inline constexpr char kMenu[] = "菜单";

inline constexpr const char* kAll[] = {kShelfList, kCountLabel, kMenu};

}  // namespace shelf

namespace history {

inline constexpr char kWindow[] = "HistoryWindow";

inline constexpr char kHistoryList[] = "超级列表框1";
inline constexpr char kCountLabel[] = "标签1";
// The pop-up menu of a right click in the list.
inline constexpr char kMenu[] = "菜单";

inline constexpr const char* kAll[] = {kHistoryList, kCountLabel, kMenu};

}  // namespace history

namespace download {

inline constexpr char kWindow[] = "DownloadWindow";

inline constexpr char kBookLabel[] = "书名_";
inline constexpr char kProgress[] = "进度条1";
inline constexpr char kStatusLabel[] = "状态_";
inline constexpr char kStartButton[] = "下载_";
inline constexpr char kUpdateButton[] = "更新_";
inline constexpr char kCancelButton[] = "取消_";
inline constexpr char kExportButton[] = "导出_";
inline constexpr char kProgressTimer[] = "进度时钟";

inline constexpr const char* kAll[] = {kBookLabel,    kProgress,     kStatusLabel,  kStartButton,
                                       kUpdateButton, kCancelButton, kExportButton, kProgressTimer};

}  // namespace download

namespace stripe {

// Never shown; no handler addresses its controls.
inline constexpr char kWindow[] = "StripeCanvasWindow";

}  // namespace stripe

}  // namespace zorvik::ui::names
