// The window layouts, control by control in creation order. Texts are written in UTF-8
// here and kept as GBK. The windows, and the controls and menus that handlers address, take
// their names from ControlNames.h, which the handlers' names come from too; the other controls
// keep their name here.

#include <initializer_list>

#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/Layout.h"

namespace zorvik::ui {
namespace {

using text::Gbk;
using K = ControlKind;

// One control, written on one line: kind, name, parent ("" = the window), place, size, text;
// the rarer attributes are chained on.
class Ctl {
 public:
  // Every string comes in as UTF-8 source text. Name, parent and text are kept in GBK, so a parent
  // written here as "分组框1" matches the GBK name of the group it refers to.
  Ctl(K kind, const char* name, const char* parent, int left, int top, int width, int height,
      const char* text = "") {
    layout_.kind = kind;
    layout_.name = Gbk(name);
    layout_.parent = Gbk(parent);
    layout_.left = left;
    layout_.top = top;
    layout_.width = width;
    layout_.height = height;
    layout_.text = Gbk(text);
  }
  // Hidden and Hand set flags that default to false. Like the other attribute setters, they return
  // the same object so attributes chain after the constructor on one line.
  Ctl& Hidden() {
    layout_.hidden = true;
    return *this;
  }
  Ctl& Hand() {
    layout_.hand = true;
    return *this;
  }
  // Stored byte for byte, not through Gbk. The one address given here, kTickerLink, is ASCII and
  // begins with kServiceBaseField, which ResolveLink replaces when a backend creates the link box.
  Ctl& Link(const char* link) {
    layout_.link = link;
    return *this;
  }
  // Stored as given: the value is one of the ASCII kPicture names from Layout.h.
  Ctl& Picture(const char* name) {
    layout_.picture = name;
    return *this;
  }
  // The title goes to GBK. A width of 0, as for the id, 地址 and bookID columns below, leaves a
  // column that takes no room in the list.
  Ctl& Column(const char* title, int width, Align align = Align::Left) {
    layout_.columns.push_back({Gbk(title), width, align});
    return *this;
  }
  // This implicit conversion lets a braced list of Ctl values, setters chained and all, initialise
  // a std::vector<ControlLayout>. Each element is a copy of the builder's layout.
  operator ControlLayout() const { return layout_; }

 private:
  ControlLayout layout_;
};

// Name and captions become GBK. The captions keep the order given, and that place is what a
// MenuItem event reports as its index, 0 for the first.
MenuLayout Menu(const char* name, std::initializer_list<const char*> items) {
  MenuLayout menu{Gbk(name), {}};
  for (const char* item : items) menu.items.push_back(Gbk(item));
  return menu;
}

// Only the caption goes through Gbk: the name is stored as given, and FindLayout compares it byte
// for byte with the name asked for. The hidden flag stays false, and the controls and menus stay
// empty until the window's builder fills them.
WindowLayout Window(const char* name, int left, int top, int width, int height, const char* caption,
                    bool resizable) {
  WindowLayout window;
  window.name = name;
  window.left = left;
  window.top = top;
  window.width = width;
  window.height = height;
  window.caption = Gbk(caption);
  window.resizable = resizable;
  return window;
}

// Both tickers, the main window's and the book window's, start from this address. ResolveLink
// turns it into the service base followed by "/?pagewisp".
const char kTickerLink[] = "{ServiceBase}/?pagewisp";

// A fixed-size window. In the list below every parent comes before its children: group 分组框1, then
// the frame picture 图片框1 inside it, then the search edit box inside that picture.
WindowLayout MainWindow() {
  using namespace names::main;
  // The caption is set by the creation handler.
  WindowLayout w = Window(kWindow, 50, 50, 880, 650, "", false);
  // The search edit box is 270x20 at (7,5) inside the 282x30 frame picture. That leaves 7 px on
  // its left, and 5 px on its right and below: 7+270+5 = 282 and 5+20+5 = 30.
  w.controls = {
      // Top bar: ticker timers and strip, search field.
      Ctl(K::GroupBox, "分组框1", "", 8, 8, 856, 48),
      Ctl(K::Timer, kWaitTimer, "分组框1", 8, 8, 32, 16),
      Ctl(K::Timer, kDisplayTimer, "分组框1", 40, 8, 32, 16),
      Ctl(K::Timer, kSlideTimer, "分组框1", 72, 8, 32, 16),
      Ctl(K::Canvas, "画板1", "分组框1", 440, 16, 408, 20),
      Ctl(K::LinkBox, kTickerText, "画板1", 0, 2, 408, 20, "文字广告位联系Zorvik")
          .Link(kTickerLink),
      Ctl(K::PictureBox, "图片框2", "分组框1", 16, 12, 30, 30).Picture(kPictureClosedBook),
      Ctl(K::PictureBox, "图片框1", "分组框1", 59, 12, 282, 30).Picture(kPictureSearchFrame),
      Ctl(K::EditBox, kSearchBox, "图片框1", 7, 5, 270, 20),
      Ctl(K::Button, kSearchButton, "分组框1", 349, 14, 80, 24, "搜  索"),
      // Categories.
      Ctl(K::GroupBox, "分组框2", "", 8, 56, 168, 176),
      Ctl(K::Label, "标签2", "分组框2", 16, 16, 64, 16, "分类阅读："),
      Ctl(K::Label, "玄幻魔法_", "分组框2", 16, 40, 56, 16, "玄幻魔法").Hand(),
      Ctl(K::Label, "武侠仙侠_", "分组框2", 96, 40, 56, 16, "武侠仙侠").Hand(),
      Ctl(K::Label, "都市言情_", "分组框2", 16, 72, 56, 16, "都市言情").Hand(),
      Ctl(K::Label, "历史军事_", "分组框2", 96, 72, 56, 16, "历史军事").Hand(),
      Ctl(K::Label, "网游竞技_", "分组框2", 16, 104, 56, 16, "网游竞技").Hand(),
      Ctl(K::Label, "灵异科幻_", "分组框2", 96, 104, 56, 16, "灵异科幻").Hand(),
      Ctl(K::Label, "耽美同人_", "分组框2", 16, 136, 56, 16, "耽美同人").Hand(),
      Ctl(K::Label, "全本完结_", "分组框2", 96, 136, 56, 16, "全本完结").Hand(),
      // Rankings and lists.
      Ctl(K::GroupBox, "分组框4", "", 8, 232, 168, 208),
      Ctl(K::Label, "标签23", "分组框4", 16, 16, 64, 16, "排 行 榜："),
      Ctl(K::Label, "最新入库_", "分组框4", 16, 40, 56, 16, "最新入库").Hand(),
      Ctl(K::Label, "最近更新_", "分组框4", 96, 40, 56, 16, "最近更新").Hand(),
      Ctl(K::Label, "点击总榜_", "分组框4", 16, 72, 56, 16, "点击总榜").Hand(),
      Ctl(K::Label, "总推荐榜_", "分组框4", 96, 72, 56, 16, "总推荐榜").Hand(),
      Ctl(K::Label, "月排行榜_", "分组框4", 16, 104, 56, 16, "月排行榜").Hand(),
      Ctl(K::Label, "月推荐榜_", "分组框4", 96, 104, 56, 16, "月推荐榜").Hand(),
      Ctl(K::Label, "周排行榜_", "分组框4", 16, 136, 56, 16, "周排行榜").Hand(),
      Ctl(K::Label, "周推荐榜_", "分组框4", 96, 136, 56, 16, "周推荐榜").Hand(),
      Ctl(K::Label, "总收藏榜_", "分组框4", 16, 168, 56, 16, "总收藏榜").Hand(),
      Ctl(K::Label, "总字数榜_", "分组框4", 96, 168, 56, 16, "总字数榜").Hand(),
      // Member panel: login controls, covered by the member information once shown.
      Ctl(K::GroupBox, "分组框5", "", 8, 440, 168, 168),
      Ctl(K::Label, "标签3", "分组框5", 16, 16, 64, 16, "用户中心："),
      Ctl(K::EditBox, kUserNameBox, "分组框5", 16, 40, 128, 20),
      Ctl(K::PasswordBox, kPasswordBox, "分组框5", 16, 72, 128, 20),
      Ctl(K::Button, kLoginButton, "分组框5", 8, 112, 56, 24, "登  陆"),
      Ctl(K::Button, kRegisterButton, "分组框5", 96, 112, 56, 24, "注册"),
      Ctl(K::GroupBox, kMemberPanel, "分组框5", 0, 0, 168, 168).Hidden(),
      Ctl(K::Label, "标签1", kMemberPanel, 16, 16, 64, 16, "会员信息："),
      Ctl(K::Label, "标签4", kMemberPanel, 12, 40, 56, 16, "会员昵称："),
      Ctl(K::Label, kNicknameLabel, kMemberPanel, 80, 40, 72, 16, "Loading..."),
      Ctl(K::Label, "标签5", kMemberPanel, 12, 62, 56, 16, "会员积分："),
      Ctl(K::Label, kPointsLabel, kMemberPanel, 80, 62, 72, 16, "Loading..."),
      Ctl(K::Label, "标签7", kMemberPanel, 12, 87, 56, 16, "可藏书数："),
      Ctl(K::Label, kCapacityLabel, kMemberPanel, 80, 87, 72, 16, "Loading..."),
      Ctl(K::Label, "标签6", kMemberPanel, 12, 109, 56, 16, "会员类型："),
      Ctl(K::Label, kTypeLabel, kMemberPanel, 80, 109, 72, 16, "Loading..."),
      Ctl(K::Label, kShelfLabel, kMemberPanel, 14, 137, 48, 16, "我的书架").Hand(),
      Ctl(K::Label, kLogoutLabel, kMemberPanel, 88, 137, 48, 16, "退出登陆").Hand(),
      // On the user centre, beside "用户中心：" and "会员信息：" alike (104,16 in the group). It
      // belongs to the window, made after the group: the member panel is raised over the whole
      // group as it appears at login, and would cover a control of the group.
      Ctl(K::Label, kHistoryLabel, "", 112, 456, 48, 16, "阅读记录").Hand(),
      // The book list with its paging controls; the caption is set by the catalogue handlers.
      Ctl(K::GroupBox, kListGroup, "", 184, 56, 680, 552),
      Ctl(K::ListView, kBookList, kListGroup, 8, 16, 664, 504)
          .Column("文章名称", 150)
          .Column("最新章节", 310)
          .Column("作者", 100)
          .Column("更新时间", 100, Align::Centre)
          .Column("id", 0),
      Ctl(K::PictureBox, kLoadingPanel, kListGroup, 224, 184, 171, 50)
          .Hidden()
          .Picture(kPictureLoadingPanel),
      Ctl(K::TransparentLabel, "透明标签1", kLoadingPanel, 48, 16, 80, 16, "加载中。。。"),
      Ctl(K::Label, kFirstPage, kListGroup, 16, 528, 24, 16, "首页").Hand(),
      Ctl(K::Label, kPreviousPage, kListGroup, 48, 528, 35, 16, "上一页").Hand(),
      Ctl(K::Label, kNextPage, kListGroup, 96, 528, 35, 16, "下一页").Hand(),
      Ctl(K::Label, kLastPage, kListGroup, 144, 528, 35, 16, "最后页").Hand(),
      Ctl(K::EditBox, kPageBox, kListGroup, 191, 526, 35, 20),
      Ctl(K::Button, kGoButton, kListGroup, 237, 529, 32, 16, "GO"),
      Ctl(K::Label, kPageText, kListGroup, 280, 528, 56, 16),
      Ctl(K::LinkBox, kAnnouncement, kListGroup, 352, 528, 320, 16),
  };
  return w;
}

WindowLayout BookWindow() {
  using namespace names::book;
  // The caption stays empty until the book information has loaded.
  WindowLayout w = Window(kWindow, 50, 50, 757, 586, "", true);
  // The reader group and the book information group share the rectangle 8,8 512x528. The reader is
  // created first and hidden; the information group comes later in the list, and its children are
  // listed after it.
  w.controls = {
      // The reader; once shown it covers the book information.
      Ctl(K::GroupBox, kReaderGroup, "", 8, 8, 512, 528).Hidden(),
      Ctl(K::PictureBox, kPanelSwitch, kReaderGroup, 489, 510, 16, 13)
          .Picture(kPictureChevronsRight),
      Ctl(K::TransparentLabel, "透明标签5", kReaderGroup, 373, 508, 115, 18, "隐藏窗口：Shift + Z")
          .Hidden(),
      Ctl(K::TransparentLabel, kBackLabel, kReaderGroup, 182, 508, 88, 16, "返回简介(Enter)")
          .Hand(),
      Ctl(K::TransparentLabel, kPreviousLabel, kReaderGroup, 98, 508, 64, 16, "(←)上一章").Hand(),
      Ctl(K::TransparentLabel, kNextLabel, kReaderGroup, 290, 508, 64, 16, "下一章(→)").Hand(),
      Ctl(K::BrowserBox, kBrowser, kReaderGroup, 8, 16, 496, 488),
      // Ticker.
      Ctl(K::Canvas, kTickerStrip, "", 528, 16, 216, 20),
      Ctl(K::LinkBox, kTickerText, kTickerStrip, 0, 0, 208, 20, "文字广告位联系Zorvik")
          .Link(kTickerLink),
      Ctl(K::Timer, kSlideTimer, "", 80, 552, 32, 16),
      Ctl(K::Timer, kDisplayTimer, "", 48, 552, 32, 16),
      Ctl(K::Timer, kWaitTimer, "", 16, 552, 32, 16),
      Ctl(K::Timer, kPositionTimer, "", 112, 552, 32, 16),
      // Side panel: the chapter list.
      Ctl(K::GroupBox, kSidePanel, "", 528, 48, 216, 488, "章节列表"),
      Ctl(K::PictureBox, kListLoading, kSidePanel, 24, 144, 171, 50)
          .Hidden()
          .Picture(kPictureLoadingPanel),
      Ctl(K::TransparentLabel, "透明标签1", kListLoading, 24, 16, 128, 16, "正在下载最新章节..."),
      Ctl(K::ListView, kChapterList, kSidePanel, 4, 14, 207, 450)
          .Column("章节名", 200)
          .Column("地址", 0),
      Ctl(K::TransparentLabel, kReloadList, kSidePanel, 155, 468, 48, 16, "更新章节").Hand(),
      Ctl(K::TransparentLabel, kDownloadAgain, kSidePanel, 12, 468, 48, 16, "重新下载").Hand(),
      // Book information.
      Ctl(K::GroupBox, kInfoGroup, "", 8, 8, 512, 528, "文章信息"),
      Ctl(K::PictureBox, kInfoLoading, kInfoGroup, 160, 200, 171, 50)
          .Hidden()
          .Picture(kPictureLoadingPanel),
      Ctl(K::TransparentLabel, "透明标签2", kInfoLoading, 24, 16, 128, 16, "正在加载小说信息..."),
      Ctl(K::Button, kTxtButton, kInfoGroup, 208, 488, 88, 24, "TXT全文下载"),
      Ctl(K::Button, kVoteButton, kInfoGroup, 112, 488, 72, 24, "推荐投票"),
      Ctl(K::Button, kAddToShelfButton, kInfoGroup, 24, 488, 72, 24, "放入书架"),
      // Beside the buttons, where the book's last place is offered once it is known.
      Ctl(K::Label, kContinueLabel, kInfoGroup, 308, 492, 196, 16).Hidden().Hand(),
      // Right of the status, where the row has room.
      Ctl(K::Label, kDownloadLabel, kInfoGroup, 232, 160, 56, 16, "全本下载").Hand(),
      Ctl(K::Label, "标签8", kInfoGroup, 16, 456, 96, 16, "最近阅读(书签)："),
      Ctl(K::Label, kBookmark, kInfoGroup, 120, 456, 376, 16),
      Ctl(K::Label, "标签2", kInfoGroup, 16, 424, 56, 16, "最新章节："),
      Ctl(K::Label, kLatestChapter, kInfoGroup, 80, 424, 416, 16),
      Ctl(K::Label, "标签1", kInfoGroup, 16, 392, 56, 16, "更新时间："),
      Ctl(K::Label, kUpdateTime, kInfoGroup, 80, 392, 128, 16),
      Ctl(K::Label, kStatus, kInfoGroup, 80, 160, 64, 16),
      Ctl(K::Label, kWords, kInfoGroup, 248, 128, 64, 16),
      Ctl(K::Label, kCollections, kInfoGroup, 88, 128, 64, 16),
      Ctl(K::Label, kRecommends, kInfoGroup, 256, 88, 64, 16),
      Ctl(K::Label, kReads, kInfoGroup, 88, 88, 64, 16),
      Ctl(K::MultiLineEditBox, kIntroduction, kInfoGroup, 7, 185, 496, 191,
          "【内容介绍】\r\n\r\n    "),
      Ctl(K::Label, "标签7", kInfoGroup, 16, 160, 56, 16, "小说状态："),
      Ctl(K::Label, "标签6", kInfoGroup, 184, 128, 56, 16, "字数统计："),
      Ctl(K::Label, "标签5", kInfoGroup, 200, 88, 56, 16, "推荐量："),
      Ctl(K::Label, "标签4", kInfoGroup, 32, 128, 48, 16, "收藏量："),
      Ctl(K::Label, "标签3", kInfoGroup, 32, 88, 48, 16, "阅读量："),
      Ctl(K::PictureBox, kCover, kInfoGroup, 376, 16, 105, 130),
      Ctl(K::Label, kAuthor, kInfoGroup, 208, 56, 96, 16),
      Ctl(K::Label, kTitle, kInfoGroup, 24, 32, 176, 16),
  };
  // One menu, never shown as a bar; its five captions arrive as indexes 0 to 4 in MenuItem events.
  w.menus = {Menu(kPageMenu, {"设置书签", "上一章", "下一章", "关于", "夜间模式"})};
  return w;
}

// A fixed-size window whose caption is 书架. The shelf list has seven columns, ending with a
// zero-width bookID column.
WindowLayout BookshelfWindow() {
  using namespace names::shelf;
  WindowLayout w = Window(kWindow, 50, 50, 779, 468, "书架", false);
  w.controls = {
      // The loading sign stays hidden for the window's whole life.
      Ctl(K::PictureBox, "图片框1", "", 216, 168, 200, 32).Hidden().Picture(kPictureLoadingPanel),
      Ctl(K::TransparentLabel, "透明标签1", "图片框1", 40, 8, 160, 16, "正在加载中,请稍等..."),
      Ctl(K::GroupBox, "分组框1", "", 8, 8, 760, 424, "书架"),
      Ctl(K::ListView, kShelfList, "分组框1", 8, 16, 744, 376)
          .Column("序号", 40)
          .Column("书名", 150)
          .Column("最新章节", 230)
          .Column("作者", 70)
          .Column("更新时间", 100)
          .Column("最近阅读", 150)
          .Column("bookID", 0),
      Ctl(K::Label, kCountLabel, "分组框1", 8, 400, 240, 16),
  };
  // The single item arrives as index 0.
  w.menus = {Menu(kMenu, {"删除此书"})};
  return w;
}

// The same plan as the bookshelf: a group box holding the list, a count label below the list, and
// a one-item menu.
WindowLayout HistoryWindow() {
  using namespace names::history;
  WindowLayout w = Window(kWindow, 50, 50, 640, 420, "阅读记录", false);
  w.controls = {
      Ctl(K::GroupBox, "分组框1", "", 8, 8, 618, 376, "阅读记录"),
      Ctl(K::ListView, kHistoryList, "分组框1", 8, 16, 602, 328)
          .Column("书名", 150)
          .Column("作者", 90)
          .Column("读到", 200)
          .Column("阅读时间", 130, Align::Centre)
          .Column("bookID", 0),
      Ctl(K::Label, kCountLabel, "分组框1", 8, 352, 240, 16),
  };
  w.menus = {Menu(kMenu, {"删除此记录"})};
  return w;
}

WindowLayout DownloadWindow() {
  using namespace names::download;
  // The caption names the book; it is set as the window opens.
  WindowLayout w = Window(kWindow, 80, 80, 424, 150, "全本下载", false);
  // The buttons start at 16, 112, 208 and 304, each 8 px after the one before: 16+88+8 = 112,
  // 112+88+8 = 208 and 208+88+8 = 304. The wider export button (104) ends at 408, as do the label,
  // the progress bar and the status line, which start at 16 and are 392 wide.
  w.controls = {
      Ctl(K::Label, kBookLabel, "", 16, 12, 392, 16),
      Ctl(K::ProgressBar, kProgress, "", 16, 36, 392, 20),
      Ctl(K::Label, kStatusLabel, "", 16, 64, 392, 16),
      Ctl(K::Button, kStartButton, "", 16, 96, 88, 24, "开始下载"),
      Ctl(K::Button, kUpdateButton, "", 112, 96, 88, 24, "更新"),
      Ctl(K::Button, kCancelButton, "", 208, 96, 88, 24, "取消"),
      Ctl(K::Button, kExportButton, "", 304, 96, 104, 24, "导出 TXT/EPUB"),
      Ctl(K::Timer, kProgressTimer, "", 16, 128, 32, 16),
  };
  return w;
}

// A 26x71 window whose only control is a 5x50 canvas at 8,8.
WindowLayout StripeCanvasWindow() {
  using namespace names::stripe;
  // Never shown: it only lends its canvas to the striped list background.
  WindowLayout w = Window(kWindow, 50, 50, 26, 71, "", false);
  w.hidden = true;
  w.controls = {Ctl(K::Canvas, "画板", "", 8, 8, 5, 50)};
  return w;
}

}  // namespace

// Built once, on the first call, as a function-local static; C++ runs that initialisation only
// once even when several threads call at the same time. The vector is never changed afterwards, so
// the reference returned and the pointers from FindLayout stay valid until the program ends.
const std::vector<WindowLayout>& AllLayouts() {
  static const std::vector<WindowLayout> layouts = {MainWindow(),      BookWindow(),
                                                    BookshelfWindow(), HistoryWindow(),
                                                    DownloadWindow(),  StripeCanvasWindow()};
  return layouts;
}

// A linear search over the layouts in AllLayouts order that compares names exactly, byte for byte.
// The first match wins, and a name that no layout has gives nullptr.
const WindowLayout* FindLayout(std::string_view window) {
  for (const WindowLayout& layout : AllLayouts()) {
    if (layout.name == window) return &layout;
  }
  return nullptr;
}

// Copies the link piece by piece: the text between fields is copied as it is, and each field
// becomes serviceBase. Example: with link "{ServiceBase}/?pagewisp" and serviceBase "B", the field
// is found at 0 and nothing before it is copied. "B" is appended and from moves to 13, the field's
// length. No further field is found, so appending the tail gives "B/?pagewisp".
std::string ResolveLink(std::string_view link, std::string_view serviceBase) {
  const std::string_view field = kServiceBaseField;
  std::string out;
  std::size_t from = 0;
  // Each search runs in link, starting after the last field, and never in out. So a serviceBase
  // that itself contains the field is not expanded again.
  for (std::size_t at = link.find(field); at != std::string_view::npos;
       at = link.find(field, from)) {
    out.append(link.substr(from, at - from));
    out.append(serviceBase);
    from = at + field.size();
  }
  // Appends the rest after the last field, or the whole link when it has no field.
  out.append(link.substr(from));
  return out;
}

}  // namespace zorvik::ui
