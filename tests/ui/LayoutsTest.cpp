// The window layouts against the control tables: structure, window attributes, and the
// controls row by row. Expected texts are UTF-8 here (converted to GBK), and a few rows are
// given as raw GBK bytes to pin the encoding itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "text/Gbk.h"
#include "ui/ControlNames.h"
#include "ui/Layout.h"

namespace zorvik::ui {
namespace {

using text::Gbk;
using text::GbkToUtf8;
using text::Utf8ToGbk;
using K = ControlKind;

// Scans the window's controls in layout order and returns the first whose stored name equals the
// given bytes, or nullptr. Names in the layouts are GBK, so callers pass Gbk(...) and never the
// UTF-8 literal. The pointer points into the layout's own vector.
const ControlLayout* FindControl(const WindowLayout& window, const std::string& gbkName) {
  for (const ControlLayout& c : window.controls) {
    if (c.name == gbkName) return &c;
  }
  return nullptr;
}

// Gives each parameterized instance its window's name as the test-name suffix, for example
// "AllWindows/LayoutStructure.NamesAreUniqueAndParentsComeFirst/MainWindow". That suffix only
// works because window names are plain identifiers.
std::string WindowName(const ::testing::TestParamInfo<WindowLayout>& info) {
  return info.param.name;
}

// Runs its tests once per WindowLayout that AllLayouts() yields, each test getting its window
// through GetParam().
class LayoutStructure : public ::testing::TestWithParam<WindowLayout> {};

// The parent check works only in layout order: `seen` holds just the controls already passed, so a
// child listed before its parent fails. For example, 消息标签 passes because 画板1 comes earlier in
// MainWindow.
TEST_P(LayoutStructure, NamesAreUniqueAndParentsComeFirst) {
  const WindowLayout& window = GetParam();
  // The parameter must also be reachable by its name, or later lookups by name would miss it.
  ASSERT_NE(FindLayout(window.name), nullptr);
  std::set<std::string> seen;
  for (const ControlLayout& c : window.controls) {
    // Names are traced in UTF-8 so that a failure names the control readably rather than as GBK
    // bytes.
    SCOPED_TRACE(GbkToUtf8(c.name));
    EXPECT_FALSE(c.name.empty());
    // The parent is tested before the control's own name is inserted, so a control that names
    // itself as its parent fails.
    EXPECT_TRUE(c.parent.empty() || seen.contains(c.parent)) << "parent before child";
    EXPECT_TRUE(seen.insert(c.name).second) << "unique name";
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
  }
  std::set<std::string> menus;
  for (const MenuLayout& m : window.menus) {
    EXPECT_TRUE(menus.insert(m.name).second);
    // By this point `seen` holds every control name, so a menu that shares a name with any control
    // is caught, whatever its position.
    EXPECT_FALSE(seen.contains(m.name)) << "a menu shares no name with a control";
    EXPECT_FALSE(m.items.empty());
  }
}

TEST_P(LayoutStructure, KindSpecificFieldsOnlyWhereTheyBelong) {
  for (const ControlLayout& c : GetParam().controls) {
    SCOPED_TRACE(GbkToUtf8(c.name));
    // Checked in both directions: a list view without columns fails, and so does any other kind
    // that has columns.
    EXPECT_EQ(!c.columns.empty(), c.kind == K::ListView);
    if (!c.link.empty()) {
      EXPECT_EQ(c.kind, K::LinkBox);
    }
    if (!c.picture.empty()) {
      EXPECT_EQ(c.kind, K::PictureBox);
    }
    // These kinds carry no caption, so a stray text in their rows fails here.
    if (c.kind == K::Timer || c.kind == K::ListView || c.kind == K::BrowserBox ||
        c.kind == K::Canvas || c.kind == K::PictureBox) {
      EXPECT_EQ(c.text, "") << "no caption";
    }
  }
}

// One instance per window, named by WindowName, built from AllLayouts() when the tests are
// registered.
INSTANTIATE_TEST_SUITE_P(AllWindows, LayoutStructure, ::testing::ValuesIn(AllLayouts()),
                         WindowName);

TEST(Layouts, FindsTheWindowsInOrder) {
  std::vector<std::string> names;
  for (const WindowLayout& w : AllLayouts()) {
    names.push_back(w.name);
    // Pointer equality, not equal contents: FindLayout must return the very element that
    // AllLayouts() holds.
    EXPECT_EQ(FindLayout(w.name), &w);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"MainWindow", "BookWindow", "BookshelfWindow",
                                      "HistoryWindow", "DownloadWindow", "StripeCanvasWindow"}));
  // An unknown name and an empty name both find nothing.
  EXPECT_EQ(FindLayout("SettingsWindow"), nullptr);
  EXPECT_EQ(FindLayout(""), nullptr);
}

// Expected window attributes. The caption is UTF-8 and is converted to GBK before comparing;
// `controls` is the exact control count of the window.
struct WindowRow {
  const char* name;
  int left, top, width, height;
  const char* caption;
  bool resizable;
  bool hidden;
  std::size_t controls;
};

TEST(Layouts, WindowsHaveTheirPlaceSizeCaptionAndBorder) {
  // The counts cover every control of a window, so they also guard controls that ControlRows does
  // not list; DownloadWindow has no rows there at all.
  const WindowRow rows[] = {
      {"MainWindow", 50, 50, 880, 650, "", false, false, 63},
      {"BookWindow", 50, 50, 757, 586, "", true, false, 47},
      {"BookshelfWindow", 50, 50, 779, 468, "书架", false, false, 5},
      {"HistoryWindow", 50, 50, 640, 420, "阅读记录", false, false, 3},
      {"DownloadWindow", 80, 80, 424, 150, "全本下载", false, false, 8},
      {"StripeCanvasWindow", 50, 50, 26, 71, "", false, true, 1},
  };
  for (const WindowRow& r : rows) {
    SCOPED_TRACE(r.name);
    const WindowLayout* w = FindLayout(r.name);
    ASSERT_NE(w, nullptr);
    // The four numbers are compared as one vector, so a failure prints all of them together.
    EXPECT_EQ((std::vector{w->left, w->top, w->width, w->height}),
              (std::vector{r.left, r.top, r.width, r.height}));
    EXPECT_EQ(w->caption, Utf8ToGbk(r.caption));
    EXPECT_EQ(w->resizable, r.resizable);
    EXPECT_EQ(w->hidden, r.hidden);
    // Adding or removing any control in a layout means changing this count.
    EXPECT_EQ(w->controls.size(), r.controls);
  }
}

// One expected control. `text` and `parent` are UTF-8 and converted before comparing. The defaults
// let most rows stop after the text; a row with a picture must still spell out `hidden` and
// `hand`, because those come before `picture`.
struct ControlRow {
  const char* window;
  const char* name;
  K kind;
  const char* parent;
  int left, top, width, height;
  std::string text;  // UTF-8
  bool hidden = false;
  bool hand = false;
  std::string picture = {};
};

// Rows of the control tables; every kind, every parent level, every state.
const std::vector<ControlRow>& ControlRows() {
  // Built once, on the first call, as a function-local static. ValuesIn reads it when the tests
  // are registered, and RowName relies on its order for the test names.
  static const std::vector<ControlRow> rows = {
      // MainWindow
      {"MainWindow", "分组框1", K::GroupBox, "", 8, 8, 856, 48, ""},
      {"MainWindow", "消息等待时钟", K::Timer, "分组框1", 8, 8, 32, 16, ""},
      {"MainWindow", "消息显示时钟", K::Timer, "分组框1", 40, 8, 32, 16, ""},
      {"MainWindow", "消息滑动时钟", K::Timer, "分组框1", 72, 8, 32, 16, ""},
      {"MainWindow", "画板1", K::Canvas, "分组框1", 440, 16, 408, 20, ""},
      {"MainWindow", "消息标签", K::LinkBox, "画板1", 0, 2, 408, 20, "文字广告位联系Zorvik"},
      {"MainWindow", "图片框2", K::PictureBox, "分组框1", 16, 12, 30, 30, "", false, false,
       kPictureClosedBook},
      {"MainWindow", "图片框1", K::PictureBox, "分组框1", 59, 12, 282, 30, "", false, false,
       kPictureSearchFrame},
      {"MainWindow", "编辑框1", K::EditBox, "图片框1", 7, 5, 270, 20, ""},
      {"MainWindow", "按钮1", K::Button, "分组框1", 349, 14, 80, 24, "搜  索"},
      {"MainWindow", "分组框2", K::GroupBox, "", 8, 56, 168, 176, ""},
      {"MainWindow", "标签2", K::Label, "分组框2", 16, 16, 64, 16, "分类阅读："},
      {"MainWindow", "玄幻魔法_", K::Label, "分组框2", 16, 40, 56, 16, "玄幻魔法", false, true},
      {"MainWindow", "全本完结_", K::Label, "分组框2", 96, 136, 56, 16, "全本完结", false, true},
      {"MainWindow", "分组框4", K::GroupBox, "", 8, 232, 168, 208, ""},
      {"MainWindow", "标签23", K::Label, "分组框4", 16, 16, 64, 16, "排 行 榜："},
      {"MainWindow", "最近更新_", K::Label, "分组框4", 96, 40, 56, 16, "最近更新", false, true},
      {"MainWindow", "总字数榜_", K::Label, "分组框4", 96, 168, 56, 16, "总字数榜", false, true},
      {"MainWindow", "分组框5", K::GroupBox, "", 8, 440, 168, 168, ""},
      {"MainWindow", "标签3", K::Label, "分组框5", 16, 16, 64, 16, "用户中心："},
      {"MainWindow", "用户名_", K::EditBox, "分组框5", 16, 40, 128, 20, ""},
      {"MainWindow", "密码_", K::PasswordBox, "分组框5", 16, 72, 128, 20, ""},
      {"MainWindow", "登陆_", K::Button, "分组框5", 8, 112, 56, 24, "登  陆"},
      {"MainWindow", "按钮2", K::Button, "分组框5", 96, 112, 56, 24, "注册"},
      {"MainWindow", "会员信息", K::GroupBox, "分组框5", 0, 0, 168, 168, "", true},
      {"MainWindow", "标签1", K::Label, "会员信息", 16, 16, 64, 16, "会员信息："},
      {"MainWindow", "标签7", K::Label, "会员信息", 12, 87, 56, 16, "可藏书数："},
      {"MainWindow", "会员昵称_", K::Label, "会员信息", 80, 40, 72, 16, "Loading..."},
      {"MainWindow", "会员类型_", K::Label, "会员信息", 80, 109, 72, 16, "Loading..."},
      {"MainWindow", "我的书架_", K::Label, "会员信息", 14, 137, 48, 16, "我的书架", false, true},
      {"MainWindow", "退出登陆_", K::Label, "会员信息", 88, 137, 48, 16, "退出登陆", false, true},
      {"MainWindow", "阅读记录_", K::Label, "", 112, 456, 48, 16, "阅读记录", false, true},
      {"MainWindow", "分组框3", K::GroupBox, "", 184, 56, 680, 552, ""},
      {"MainWindow", "超级列表框1", K::ListView, "分组框3", 8, 16, 664, 504, ""},
      {"MainWindow", "加载中_", K::PictureBox, "分组框3", 224, 184, 171, 50, "", true, false,
       kPictureLoadingPanel},
      {"MainWindow", "透明标签1", K::TransparentLabel, "加载中_", 48, 16, 80, 16, "加载中。。。"},
      {"MainWindow", "首页_", K::Label, "分组框3", 16, 528, 24, 16, "首页", false, true},
      {"MainWindow", "上一页_", K::Label, "分组框3", 48, 528, 35, 16, "上一页", false, true},
      {"MainWindow", "下一页_", K::Label, "分组框3", 96, 528, 35, 16, "下一页", false, true},
      {"MainWindow", "最后页_", K::Label, "分组框3", 144, 528, 35, 16, "最后页", false, true},
      {"MainWindow", "编辑框2", K::EditBox, "分组框3", 191, 526, 35, 20, ""},
      {"MainWindow", "GO_", K::Button, "分组框3", 237, 529, 32, 16, "GO"},
      {"MainWindow", "页码_", K::Label, "分组框3", 280, 528, 56, 16, ""},
      {"MainWindow", "公告", K::LinkBox, "分组框3", 352, 528, 320, 16, ""},
      // BookWindow
      {"BookWindow", "分组框1", K::GroupBox, "", 8, 8, 512, 528, "", true},
      {"BookWindow", "图片框1", K::PictureBox, "分组框1", 489, 510, 16, 13, "", false, false,
       kPictureChevronsRight},
      {"BookWindow", "透明标签5", K::TransparentLabel, "分组框1", 373, 508, 115, 18,
       "隐藏窗口：Shift + Z", true},
      {"BookWindow", "返回简介1", K::TransparentLabel, "分组框1", 182, 508, 88, 16,
       "返回简介(Enter)", false, true},
      {"BookWindow", "上一章1", K::TransparentLabel, "分组框1", 98, 508, 64, 16, "(←)上一章", false,
       true},
      {"BookWindow", "下一章1", K::TransparentLabel, "分组框1", 290, 508, 64, 16, "下一章(→)",
       false, true},
      {"BookWindow", "超文本浏览框1", K::BrowserBox, "分组框1", 8, 16, 496, 488, ""},
      {"BookWindow", "画板1", K::Canvas, "", 528, 16, 216, 20, ""},
      {"BookWindow", "消息标签", K::LinkBox, "画板1", 0, 0, 208, 20, "文字广告位联系Zorvik"},
      {"BookWindow", "消息滑动时钟", K::Timer, "", 80, 552, 32, 16, ""},
      {"BookWindow", "消息等待时钟", K::Timer, "", 16, 552, 32, 16, ""},
      {"BookWindow", "分组框2", K::GroupBox, "", 528, 48, 216, 488, "章节列表"},
      {"BookWindow", "加载中_", K::PictureBox, "分组框2", 24, 144, 171, 50, "", true, false,
       kPictureLoadingPanel},
      {"BookWindow", "透明标签1", K::TransparentLabel, "加载中_", 24, 16, 128, 16,
       "正在下载最新章节..."},
      {"BookWindow", "超级列表框1", K::ListView, "分组框2", 4, 14, 207, 450, ""},
      {"BookWindow", "更新章节_", K::TransparentLabel, "分组框2", 155, 468, 48, 16, "更新章节",
       false, true},
      {"BookWindow", "重新下载_", K::TransparentLabel, "分组框2", 12, 468, 48, 16, "重新下载",
       false, true},
      {"BookWindow", "分组框3", K::GroupBox, "", 8, 8, 512, 528, "文章信息"},
      {"BookWindow", "加载中_1", K::PictureBox, "分组框3", 160, 200, 171, 50, "", true, false,
       kPictureLoadingPanel},
      {"BookWindow", "透明标签2", K::TransparentLabel, "加载中_1", 24, 16, 128, 16,
       "正在加载小说信息..."},
      {"BookWindow", "按钮3", K::Button, "分组框3", 208, 488, 88, 24, "TXT全文下载"},
      {"BookWindow", "按钮1", K::Button, "分组框3", 24, 488, 72, 24, "放入书架"},
      {"BookWindow", "标签8", K::Label, "分组框3", 16, 456, 96, 16, "最近阅读(书签)："},
      {"BookWindow", "最近阅读_", K::Label, "分组框3", 120, 456, 376, 16, ""},
      {"BookWindow", "最新章节_", K::Label, "分组框3", 80, 424, 416, 16, ""},
      {"BookWindow", "字数统计_", K::Label, "分组框3", 248, 128, 64, 16, ""},
      {"BookWindow", "小说内容_", K::MultiLineEditBox, "分组框3", 7, 185, 496, 191,
       "【内容介绍】\r\n\r\n    "},
      {"BookWindow", "标签5", K::Label, "分组框3", 200, 88, 56, 16, "推荐量："},
      {"BookWindow", "标签3", K::Label, "分组框3", 32, 88, 48, 16, "阅读量："},
      {"BookWindow", "书籍封面_", K::PictureBox, "分组框3", 376, 16, 105, 130, ""},
      {"BookWindow", "书名_", K::Label, "分组框3", 24, 32, 176, 16, ""},
      // BookshelfWindow
      {"BookshelfWindow", "图片框1", K::PictureBox, "", 216, 168, 200, 32, "", true, false,
       kPictureLoadingPanel},
      {"BookshelfWindow", "透明标签1", K::TransparentLabel, "图片框1", 40, 8, 160, 16,
       "正在加载中,请稍等..."},
      {"BookshelfWindow", "分组框1", K::GroupBox, "", 8, 8, 760, 424, "书架"},
      {"BookshelfWindow", "超级列表框1", K::ListView, "分组框1", 8, 16, 744, 376, ""},
      {"BookshelfWindow", "标签1", K::Label, "分组框1", 8, 400, 240, 16, ""},
      // HistoryWindow
      {"HistoryWindow", "分组框1", K::GroupBox, "", 8, 8, 618, 376, "阅读记录"},
      {"HistoryWindow", "超级列表框1", K::ListView, "分组框1", 8, 16, 602, 328, ""},
      {"HistoryWindow", "标签1", K::Label, "分组框1", 8, 352, 240, 16, ""},
      // StripeCanvasWindow
      {"StripeCanvasWindow", "画板", K::Canvas, "", 8, 8, 5, 50, ""},
  };
  return rows;
}

class ControlTable : public ::testing::TestWithParam<ControlRow> {};

// Each row is checked field by field against the control of the same GBK name in its window. A row
// whose control is missing stops at the ASSERT, so its other fields are not checked.
TEST_P(ControlTable, ControlIsAsTheTableGivesIt) {
  const ControlRow& r = GetParam();
  const WindowLayout* window = FindLayout(r.window);
  ASSERT_NE(window, nullptr);
  const ControlLayout* c = FindControl(*window, Gbk(r.name));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, r.kind);
  // A top-level control has an empty parent in both the table and the layout.
  EXPECT_EQ(c->parent, Utf8ToGbk(r.parent));
  EXPECT_EQ((std::vector{c->left, c->top, c->width, c->height}),
            (std::vector{r.left, r.top, r.width, r.height}));
  EXPECT_EQ(c->text, Utf8ToGbk(r.text));
  EXPECT_EQ(c->hidden, r.hidden);
  EXPECT_EQ(c->hand, r.hand);
  // Pictures are compared as the layout constants themselves, with no conversion.
  EXPECT_EQ(c->picture, r.picture);
}

// The index is the row's position in the whole of ControlRows, not within its window. The first
// MainWindow row is "MainWindow_0", while the first BookWindow row carries the count of MainWindow
// rows as its index; the index keeps names unique even though windows repeat.
std::string RowName(const ::testing::TestParamInfo<ControlRow>& info) {
  return std::string(info.param.window) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlTable, ::testing::ValuesIn(ControlRows()), RowName);

// The expected bytes are written out literally, so these rows do not depend on Utf8ToGbk, which
// the other tests use on both sides of a comparison.
TEST(Layouts, TextsAreStoredAsGbkBytes) {
  struct Case {
    const char* window;
    const char* name;
    std::string gbk;
  };
  const Case cases[] = {
      {"MainWindow", "按钮1", "\xcb\xd1  \xcb\xf7"},                   // 搜  索
      {"MainWindow", "登陆_", "\xb5\xc7  \xc2\xbd"},                   // 登  陆
      {"MainWindow", "标签23", "\xc5\xc5 \xd0\xd0 \xb0\xf1\xa3\xba"},  // 排 行 榜：
      {"MainWindow", "透明标签1", "\xbc\xd3\xd4\xd8\xd6\xd0\xa1\xa3\xa1\xa3\xa1\xa3"},
      {"BookWindow", "上一章1", "(\xa1\xfb)\xc9\xcf\xd2\xbb\xd5\xc2"},  // (←)上一章
      {"BookWindow", "小说内容_",
       "\xa1\xbe\xc4\xda\xc8\xdd\xbd\xe9\xc9\xdc\xa1\xbf\r\n\r\n    "},  // 【内容介绍】...
  };
  for (const Case& c : cases) {
    const ControlLayout* control = FindControl(*FindLayout(c.window), Gbk(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->text, c.gbk) << c.name;
  }
}

// The hand cursor and the hidden state, complete per window.
TEST(Layouts, HandCursorAndHiddenControlsAreExactlyThoseOfTheTables) {
  // Lists every control of a window with the hand cursor and every hidden control, given in UTF-8.
  struct Case {
    const char* window;
    std::vector<std::string> hand;
    std::vector<std::string> hidden;
  };
  // Each list must be complete: UnorderedElementsAreArray fails on an extra or a missing name,
  // though order does not matter. A control may appear in both lists, as 继续阅读_ does.
  const Case cases[] = {
      {"MainWindow",
       {"玄幻魔法_", "武侠仙侠_", "都市言情_", "历史军事_", "网游竞技_", "灵异科幻_", "耽美同人_",
        "全本完结_", "最新入库_", "最近更新_", "点击总榜_", "总推荐榜_", "月排行榜_", "月推荐榜_",
        "周排行榜_", "周推荐榜_", "总收藏榜_", "总字数榜_", "我的书架_", "退出登陆_", "首页_",
        "上一页_",   "下一页_",   "最后页_",   "阅读记录_"},
       {"会员信息", "加载中_"}},
      {"BookWindow",
       {"返回简介1", "上一章1", "下一章1", "更新章节_", "重新下载_", "继续阅读_", "全本下载_"},
       {"分组框1", "透明标签5", "加载中_", "加载中_1", "继续阅读_"}},
      {"BookshelfWindow", {}, {"图片框1"}},
      {"HistoryWindow", {}, {}},
      {"DownloadWindow", {}, {}},
      {"StripeCanvasWindow", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::vector<std::string> hand, hidden;
    for (const ControlLayout& control : FindLayout(c.window)->controls) {
      // Both flags are collected independently from the layout and converted to UTF-8 to match the
      // table.
      if (control.hand) hand.push_back(GbkToUtf8(control.name));
      if (control.hidden) hidden.push_back(GbkToUtf8(control.name));
    }
    EXPECT_THAT(hand, ::testing::UnorderedElementsAreArray(c.hand));
    EXPECT_THAT(hidden, ::testing::UnorderedElementsAreArray(c.hidden));
  }
}

TEST(Layouts, CatalogueLabelsSitInTwoColumnsOfFour) {
  // The first group has only eight labels, so it is padded with nullptr, and the inner loop stops
  // at the first nullptr.
  const char* const labels[2][10] = {
      {"玄幻魔法_", "武侠仙侠_", "都市言情_", "历史军事_", "网游竞技_", "灵异科幻_", "耽美同人_",
       "全本完结_", nullptr, nullptr},
      {"最新入库_", "最近更新_", "点击总榜_", "总推荐榜_", "月排行榜_", "月推荐榜_", "周排行榜_",
       "周推荐榜_", "总收藏榜_", "总字数榜_"}};
  const char* const parents[2] = {"分组框2", "分组框4"};
  const WindowLayout& main = *FindLayout("MainWindow");
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 10 && labels[group][i]; ++i) {
      SCOPED_TRACE(labels[group][i]);
      const ControlLayout* c = FindControl(main, Gbk(labels[group][i]));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->parent, Gbk(parents[group]));
      EXPECT_EQ((std::vector{c->left, c->top, c->width, c->height}),
                (std::vector{i % 2 == 0 ? 16 : 96, 40 + 32 * (i / 2), 56, 16}));
      std::string name = labels[group][i];
      // The caption is the name without its trailing underscore. The underscore is one byte in
      // UTF-8, so dropping the last byte leaves whole characters.
      EXPECT_EQ(c->text, Utf8ToGbk(name.substr(0, name.size() - 1)));
    }
  }
}

// Each caption label and its value label share a top: captions at left 12 and 56 wide, values at
// left 80 and 72 wide. For example, 标签7 lies at 12,87,56,16.
TEST(Layouts, MemberPanelLabels) {
  struct Case {
    const char* caption;
    const char* value;
    int top;
  };
  const Case cases[] = {{"标签4", "会员昵称_", 40},
                        {"标签5", "会员积分_", 62},
                        {"标签7", "可藏书数_", 87},
                        {"标签6", "会员类型_", 109}};
  const WindowLayout& main = *FindLayout("MainWindow");
  for (const Case& c : cases) {
    const ControlLayout* caption = FindControl(main, Gbk(c.caption));
    const ControlLayout* value = FindControl(main, Gbk(c.value));
    ASSERT_TRUE(caption && value) << c.value;
    EXPECT_EQ((std::vector{caption->left, caption->top, caption->width, caption->height}),
              (std::vector{12, c.top, 56, 16}));
    EXPECT_EQ((std::vector{value->left, value->top, value->width, value->height}),
              (std::vector{80, c.top, 72, 16}));
    // "Loading..." is ASCII, so its GBK and UTF-8 bytes agree and it is compared without
    // conversion.
    EXPECT_EQ(value->text, "Loading...");
  }
}

// The history label lies on the user-centre group, over the login box and, once logged in, the
// member panel that covers the group. The panel is raised over the group's other controls as it
// appears, so the label is no control of the group but of the window, made after the group; and
// it touches no control of either state. The panel sits at the group's origin, so the places
// of its own controls count from the group's too.
TEST(Layouts, HistoryLabelLiesOnTheUserCentreClearOfBothItsStates) {
  const WindowLayout& main = *FindLayout("MainWindow");
  const std::string group = Gbk("分组框5"), panel = Gbk(names::main::kMemberPanel),
                    label = Gbk(names::main::kHistoryLabel);
  // Gives a control's position in the layout order, or controls.size() when no control has that
  // name.
  auto at = [&main](const std::string& name) {
    return std::ranges::find_if(main.controls,
                                [&name](const ControlLayout& c) { return c.name == name; }) -
           main.controls.begin();
  };
  const ControlLayout* g = FindControl(main, group);
  const ControlLayout* p = FindControl(main, panel);
  const ControlLayout* l = FindControl(main, label);
  ASSERT_TRUE(g && p && l);
  EXPECT_EQ(l->parent, "");
  // Creation order: the label must come after the group in the controls vector.
  EXPECT_GT(at(label), at(group));
  EXPECT_EQ((std::vector{p->left, p->top}), (std::vector{0, 0}));
  // In the group's places: inside it, apart from every control of both states.
  const int left = l->left - g->left, top = l->top - g->top;
  EXPECT_TRUE(left >= 0 && top >= 0 && left + l->width <= g->width && top + l->height <= g->height);
  int neighbours = 0;
  for (const ControlLayout& c : main.controls) {
    // The panel is skipped because it covers the whole group and would always overlap the label.
    // Only direct children of the group or of the panel are compared, which works because the
    // panel sits at the group's origin.
    if (c.name == panel || (c.parent != group && c.parent != panel)) continue;
    SCOPED_TRACE(GbkToUtf8(c.name));
    ++neighbours;
    // Two rectangles are apart when one lies wholly to the left of, right of, above or below the
    // other; touching edges count as apart. For example, 标签3 (x 16–80) clears the label, whose x
    // starts at 104.
    const bool apart = left + l->width <= c.left || c.left + c.width <= left ||
                       top + l->height <= c.top || c.top + c.height <= top;
    EXPECT_TRUE(apart);
  }
  EXPECT_EQ(neighbours, 16) << "the login box's five controls and the panel's eleven";
}

TEST(Layouts, ListColumns) {
  struct Case {
    const char* window;
    // The titles here are UTF-8; each is converted to GBK only when compared.
    std::vector<ColumnLayout> columns;  // titles in UTF-8
  };
  const Case cases[] = {
      {"MainWindow",
       {{"文章名称", 150, Align::Left},
        {"最新章节", 310, Align::Left},
        {"作者", 100, Align::Left},
        {"更新时间", 100, Align::Centre},
        {"id", 0, Align::Left}}},
      {"BookWindow", {{"章节名", 200, Align::Left}, {"地址", 0, Align::Left}}},
      {"BookshelfWindow",
       {{"序号", 40, Align::Left},
        {"书名", 150, Align::Left},
        {"最新章节", 230, Align::Left},
        {"作者", 70, Align::Left},
        {"更新时间", 100, Align::Left},
        {"最近阅读", 150, Align::Left},
        {"bookID", 0, Align::Left}}},
      {"HistoryWindow",
       {{"书名", 150, Align::Left},
        {"作者", 90, Align::Left},
        {"读到", 200, Align::Left},
        {"阅读时间", 130, Align::Centre},
        {"bookID", 0, Align::Left}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // Every window with a list names it 超级列表框1, so one name serves all four cases.
    const ControlLayout* list = FindControl(*FindLayout(c.window), Gbk("超级列表框1"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->singleSelection);
    // The sizes are asserted first, so the loop below never indexes past the layout's columns.
    ASSERT_EQ(list->columns.size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(list->columns[i].title, Utf8ToGbk(c.columns[i].title)) << i;
      EXPECT_EQ(list->columns[i].width, c.columns[i].width) << i;
      EXPECT_EQ(list->columns[i].align, c.columns[i].align) << i;
    }
  }
}

TEST(Layouts, MenusAndTheirItemsInOrder) {
  // Flattens a window's menus into one vector, with "name:" before each menu's items, so the menu
  // boundaries show up in the comparison.
  auto items = [](const char* window) {
    std::vector<std::string> out;
    const WindowLayout& w = *FindLayout(window);
    for (const MenuLayout& m : w.menus) {
      out.push_back(GbkToUtf8(m.name) + ":");
      for (const std::string& item : m.items) out.push_back(GbkToUtf8(item));
    }
    return out;
  };
  EXPECT_EQ(items("MainWindow"), std::vector<std::string>{});
  EXPECT_EQ(items("BookWindow"), (std::vector<std::string>{"菜单:", "设置书签", "上一章", "下一章",
                                                           "关于", "夜间模式"}));
  EXPECT_EQ(items("BookshelfWindow"), (std::vector<std::string>{"菜单:", "删除此书"}));
  EXPECT_EQ(items("HistoryWindow"), (std::vector<std::string>{"菜单:", "删除此记录"}));
  EXPECT_EQ(items("StripeCanvasWindow"), std::vector<std::string>{});
}

TEST(Layouts, TickerLinksNameTheServiceBase) {
  for (const char* window : {"MainWindow", "BookWindow"}) {
    const ControlLayout* ticker = FindControl(*FindLayout(window), Gbk("消息标签"));
    ASSERT_NE(ticker, nullptr);
    // The layout keeps the placeholder unresolved; ResolveLink substitutes the service base later.
    EXPECT_EQ(ticker->link, "{ServiceBase}/?pagewisp") << window;
  }
  EXPECT_EQ(FindControl(*FindLayout("MainWindow"), Gbk("公告"))->link, "");
}

// The names handlers address, as ControlNames.h declares them for each window of the layouts.
struct DeclaredNames {
  const char* window;
  std::span<const char* const> names;
};
// Must keep the order of AllLayouts(), which EveryWindowHasItsDeclaredNames checks element by
// element.
const DeclaredNames kDeclaredNames[] = {
    {names::main::kWindow, names::main::kAll},
    {names::book::kWindow, names::book::kAll},
    {names::shelf::kWindow, names::shelf::kAll},
    {names::history::kWindow, names::history::kAll},
    {names::download::kWindow, names::download::kAll},
    {names::stripe::kWindow, {}},
};

TEST(Layouts, EveryWindowHasItsDeclaredNames) {
  std::vector<std::string> declared;
  for (const DeclaredNames& d : kDeclaredNames) declared.push_back(d.window);
  std::vector<std::string> laidOut;
  for (const WindowLayout& w : AllLayouts()) laidOut.push_back(w.name);
  // A window added to the layouts needs a row in kDeclaredNames at the same position, or this
  // fails.
  EXPECT_EQ(declared, laidOut);
}

TEST(Layouts, EveryDeclaredNameIsAControlOrMenuOfItsWindow) {
  for (const DeclaredNames& d : kDeclaredNames) {
    SCOPED_TRACE(d.window);
    const WindowLayout* window = FindLayout(d.window);
    ASSERT_NE(window, nullptr);
    std::set<std::string> seen;
    for (const char* name : d.names) {
      SCOPED_TRACE(name);
      // Declared names are UTF-8, while layouts store GBK, so each name is converted before it is
      // looked up among controls and menus.
      const std::string& gbk = Gbk(name);
      const bool isMenu =
          std::ranges::any_of(window->menus, [&gbk](const MenuLayout& m) { return m.name == gbk; });
      EXPECT_TRUE(FindControl(*window, gbk) != nullptr || isMenu);
      // The same name declared twice for one window fails, even when it exists.
      EXPECT_TRUE(seen.insert(gbk).second) << "declared once";
    }
  }
}

TEST(Layouts, ResolveLinkReplacesTheServiceBaseField) {
  struct Case {
    const char* link;
    const char* resolved;
  };
  // Every occurrence of the field is replaced, so two in a row give the base twice. An unclosed
  // brace and a link without the field come back unchanged, and so does an empty link.
  for (const Case& c : {Case{"{ServiceBase}/?pagewisp", "http://svc:8/?pagewisp"}, Case{"", ""},
                        Case{"http://other/x", "http://other/x"},
                        Case{"{ServiceBase}{ServiceBase}", "http://svc:8http://svc:8"},
                        Case{"{ServiceBase", "{ServiceBase"}}) {
    EXPECT_EQ(ResolveLink(c.link, "http://svc:8"), c.resolved) << c.link;
  }
}

}  // namespace
}  // namespace zorvik::ui
