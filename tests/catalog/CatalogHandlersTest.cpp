// The catalogue handlers driven as a user would, through the in-memory window layer, against
// the demo site on loopback.
#include "catalog/CatalogHandlers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "catalog/MainWindowNames.h"
#include "net/Fetch.h"
#include "text/Gbk.h"
#include "text/Text.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using text::Gbk;

class CatalogHandlersTest : public testing::Test {
 protected:
  void StartWith(demo::DemoSiteOptions options) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = core::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    user_ = std::make_unique<ui::HeadlessUser>(*ui_);
    ctx_ = std::make_unique<core::Context>(core::Context{*ui_, settings_, state_});
    Install(*ctx_);
    ui_->LoadWindow(kMainWindow);
    ui_->WaitForWorkers();
  }
  void SetUp() override {}
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
    net::SetTimeLimits(std::chrono::seconds(60), std::chrono::seconds(30));
  }

  std::string Cell(int row, int col) { return ui_->Cell(kMainWindow, BookList(), row, col); }
  int Rows() { return ui_->RowCount(kMainWindow, BookList()); }
  void Click(const std::string& control) {
    ASSERT_TRUE(user_->Click(kMainWindow, control));
    ui_->WaitForWorkers();
  }
  std::string PageTextNow() { return ui_->Text(kMainWindow, PageText()); }
  std::vector<ui::MessageBoxRecord> Boxes() { return ui_->MessageBoxes(); }

  // A second site beside the first, for answers of another speed.
  static std::unique_ptr<demo::DemoSite> OtherSite(demo::Faults faults) {
    demo::DemoSiteOptions o;
    o.faults = faults;
    auto site = std::make_unique<demo::DemoSite>(o);
    EXPECT_TRUE(site->Start()) << site->Error();
    return site;
  }
  // The actions from now on ask this site.
  void Use(const demo::DemoSite& site) { settings_.siteBase = site.SiteBase(); }
  // A label click or, for "搜索 key", a search for key; the loads are left running.
  void Act(const std::string& utf8) {
    const std::string search = "搜索 ";
    if (utf8.starts_with(search)) {
      ui_->SetText(kMainWindow, SearchBox(), text::Utf8ToGbk(utf8.substr(search.size())));
      ASSERT_TRUE(user_->Click(kMainWindow, SearchButton()));
    } else {
      ASSERT_TRUE(user_->Click(kMainWindow, text::Utf8ToGbk(utf8)));
    }
  }
  // Waits for a condition the test cannot otherwise wait for (a guard against hangs only).
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // What the user sees of the list.
  struct Shown {
    std::string caption, pageText, lastPage;
    std::vector<std::string> ids;
    bool operator==(const Shown&) const = default;
  };
  Shown Now() {
    Shown s{ui_->Text(kMainWindow, ListGroup()), PageTextNow(), state_.lastPage, {}};
    for (int r = 0; r < Rows(); ++r) s.ids.push_back(Cell(r, 4));
    return s;
  }
  bool PanelShown() { return ui_->Visible(kMainWindow, LoadingPanel()); }
  // The title the list shows for a book: bait titles carry "txt下载", which the list drops.
  static std::string ShownTitle(const demo::Book& b) { return b.title; }

  std::unique_ptr<demo::DemoSite> site_;
  core::Settings settings_;
  core::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<ui::HeadlessUser> user_;  // plays the user
  std::unique_ptr<core::Context> ctx_;
};

TEST_F(CatalogHandlersTest, StartsOnTheLatestUpdates) {
  StartWith({});
  EXPECT_EQ(ui_->Text(kMainWindow, ""), MainCaption());
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("最近更新"));
  for (const CatalogLabel& label : CatalogLabels()) {
    EXPECT_EQ(ui_->TextColour(kMainWindow, label.control),
              label.caption == Gbk("最近更新") ? 255u : 0u)
        << text::GbkToUtf8(label.caption);
  }
  const auto& books = site_->Lists().ListBooks(0);
  ASSERT_EQ(Rows(), demo::ListPages::kPageSize);
  EXPECT_EQ(Cell(0, 0), ShownTitle(*books[0]));
  EXPECT_EQ(Cell(0, 2), books[0]->author);
  EXPECT_EQ(Cell(0, 4), std::to_string(books[0]->id));
  EXPECT_EQ(PageTextNow(), "1/" + std::to_string(site_->Lists().LastPage(0)));
  EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
  EXPECT_EQ(ui_->Text(kMainWindow, SearchBox()), SearchPlaceholder());
  EXPECT_EQ(ui_->TextColour(kMainWindow, SearchBox()), 0x808080u);
  EXPECT_EQ(state_.currentListUrl, site_->SiteBase() + "/Book/ShowBookList.aspx?page=");
}

TEST_F(CatalogHandlersTest, CategoryAndRankingLabels) {
  StartWith({});
  ui_->SetText(kMainWindow, PageText(), "");
  Click(Gbk("玄幻魔法_"));
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("玄幻魔法"));
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("玄幻魔法_")), 255u);
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("最近更新_")), 0u);
  EXPECT_EQ(state_.currentListUrl, site_->SiteBase() + "/Book/ShowBookList.aspx?tclassid=1&page=");
  EXPECT_EQ(Cell(0, 4), std::to_string(site_->Lists().ListBooks(1)[0]->id));
  EXPECT_EQ(PageTextNow(), "1/" + std::to_string(site_->Lists().LastPage(1)));

  Click(Gbk("点击总榜_"));
  EXPECT_EQ(PageTextNow(), "1/1");
  EXPECT_EQ(state_.lastPage, "1");
  EXPECT_EQ(Rows(), demo::ListPages::kRankingSize);
  EXPECT_EQ(Cell(0, 4), std::to_string(site_->Lists().RankingBooks(1)[0]->id));
  EXPECT_EQ(Cell(0, 2), site_->Lists().RankingBooks(1)[0]->author);
  EXPECT_FALSE(Cell(0, 3).empty());

  // Clicking the selected label again reloads page 1 of its list.
  Click(Gbk("下一页_"));  // a ranking list does not page
  EXPECT_EQ(Boxes().back().text, Gbk("已经是尾页了!"));
}

TEST_F(CatalogHandlersTest, PagingMovesAndRefuses) {
  StartWith({});
  const std::string last = std::to_string(site_->Lists().LastPage(0));
  const auto& books = site_->Lists().ListBooks(0);
  Click(Gbk("下一页_"));
  EXPECT_EQ(PageTextNow(), "2/" + last);
  EXPECT_EQ(Cell(0, 4), std::to_string(books[demo::ListPages::kPageSize]->id));
  Click(Gbk("最后页_"));
  EXPECT_EQ(PageTextNow(), last + "/" + last);
  Click(Gbk("下一页_"));
  Click(Gbk("最后页_"));
  Click(Gbk("首页_"));
  EXPECT_EQ(PageTextNow(), "1/" + last);
  Click(Gbk("上一页_"));
  Click(Gbk("首页_"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  const std::string title = Gbk("Zorvik小说阅读器 V1.0版");
  EXPECT_EQ(boxes[0], (ui::MessageBoxRecord{Gbk("已经是尾页了!"), 0, title, true}));
  EXPECT_EQ(boxes[1].text, Gbk("已经是尾页了!"));
  EXPECT_EQ(boxes[2], (ui::MessageBoxRecord{Gbk("已经是首页了!"), 0, title, true}));
  EXPECT_EQ(boxes[3].text, Gbk("已经是首页了!"));

  // A move clears the list at once: a second action before the load meets an empty list.
  ui_->ClearRows(kMainWindow, BookList());
  Click(Gbk("下一页_"));
  Click(Gbk("首页_"));
  EXPECT_EQ(Boxes()[4].text, Gbk("现在不能对页数进行操作,请搜索书籍后重试!"));
  EXPECT_EQ(Boxes()[5].text, Gbk("现在不能输入,请搜索书籍后再选择跳转的页数"));
}

TEST_F(CatalogHandlersTest, GoToTypedPage) {
  StartWith({});
  const std::string last = std::to_string(site_->Lists().LastPage(0));
  const std::string refusal = Gbk("输入的页码有误,一共才") + last + Gbk(",请重新输入!");
  for (const std::string& typed :
       {std::string("0"), std::string("-3"), std::string("abc"), std::string("0.99999999"),
        std::to_string(site_->Lists().LastPage(0) + 1)}) {
    ui_->SetText(kMainWindow, PageBox(), typed);
    Click(GoButton());
    EXPECT_EQ(Boxes().back().text, refusal) << typed;
    EXPECT_EQ(ui_->Text(kMainWindow, PageBox()), "") << typed;
    EXPECT_EQ(ui_->FocusedControl(kMainWindow), PageBox());
    EXPECT_EQ(PageTextNow(), "1/" + last);
  }
  ui_->SetText(kMainWindow, PageBox(), "2.7");
  Click(GoButton());
  EXPECT_EQ(PageTextNow(), "2/" + last);

  // Enter in the page box presses GO_, which its focus made the default button.
  ui_->Focus(kMainWindow, SearchBox());
  ui_->Focus(kMainWindow, PageBox());
  EXPECT_TRUE(ui_->DefaultButton(kMainWindow, GoButton()));
  ui_->SetText(kMainWindow, PageBox(), "3");
  ASSERT_TRUE(user_->PressEnter(kMainWindow, PageBox()));
  ui_->WaitForWorkers();
  EXPECT_EQ(PageTextNow(), "3/" + last);
  ui_->Focus(kMainWindow, SearchBox());
  EXPECT_FALSE(ui_->DefaultButton(kMainWindow, GoButton()));

  // A site that claims more pages than there can be: the highest page is its last.
  const int workers = ui_->WorkersStarted();
  state_.lastPage = "99999999999";
  state_.currentPage = std::numeric_limits<int>::max();
  Click(Gbk("下一页_"));
  EXPECT_EQ(Boxes().back().text, Gbk("已经是尾页了!"));
  EXPECT_EQ(ui_->WorkersStarted(), workers);
}

TEST_F(CatalogHandlersTest, SearchByAuthorWithBlanksAndGbk) {
  StartWith({});
  const std::string author = site_->Books().Authors().front();
  ui_->Focus(kMainWindow, SearchBox());
  EXPECT_EQ(ui_->Text(kMainWindow, SearchBox()), "");
  EXPECT_EQ(ui_->TextColour(kMainWindow, SearchBox()), 0u);
  EXPECT_TRUE(ui_->DefaultButton(kMainWindow, SearchButton()));
  ui_->SetText(kMainWindow, SearchBox(), " " + author + Gbk("　"));
  ASSERT_TRUE(user_->PressEnter(kMainWindow, SearchBox()));
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("搜索 ") + author);
  for (const CatalogLabel& label : CatalogLabels()) {
    EXPECT_EQ(ui_->TextColour(kMainWindow, label.control), 0u);
  }
  ui_->WaitForWorkers();
  auto found = site_->Lists().SearchBooks(author, 1);
  ASSERT_FALSE(found.empty());
  ASSERT_EQ(Rows(),
            static_cast<int>(std::min<size_t>(found.size(), demo::ListPages::kSearchPageSize)));
  for (int r = 0; r < Rows(); ++r) EXPECT_EQ(Cell(r, 4), std::to_string(found[r]->id));
  EXPECT_EQ(Cell(0, 2), author);
  EXPECT_FALSE(Cell(0, 3).empty());
  EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
  EXPECT_TRUE(Boxes().empty());

  // Leaving the field with text keeps it black; emptied, the placeholder comes back.
  ui_->Focus(kMainWindow, PageBox());
  EXPECT_EQ(ui_->TextColour(kMainWindow, SearchBox()), 0u);
  ui_->SetText(kMainWindow, SearchBox(), "");
  ui_->Focus(kMainWindow, SearchBox());
  ui_->Focus(kMainWindow, PageBox());
  EXPECT_EQ(ui_->Text(kMainWindow, SearchBox()), SearchPlaceholder());
  EXPECT_FALSE(ui_->DefaultButton(kMainWindow, SearchButton()));
}

TEST_F(CatalogHandlersTest, SearchWithoutResultKeepsTheList) {
  StartWith({});
  const std::string firstId = Cell(0, 4);
  const std::string pageText = PageTextNow();
  state_.lastPage = "77";
  ui_->SetText(kMainWindow, SearchBox(), "zzzz nothing");
  Click(SearchButton());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            (ui::MessageBoxRecord{Gbk("没有获任何数据!"), 48, Gbk("Zorvik小说阅读器"), false}));
  EXPECT_EQ(Cell(0, 4), firstId);
  EXPECT_EQ(PageTextNow(), pageText);
  EXPECT_EQ(state_.lastPage, "77");
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("搜索 zzzz nothing"));
  EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
}

TEST_F(CatalogHandlersTest, DoubleClickOpensTheBook) {
  StartWith({});
  ASSERT_TRUE(user_->DoubleClick(kMainWindow, BookList(), 1));
  core::Book b = state_.currentBook;
  EXPECT_EQ(b, (core::Book{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 4)}));
  EXPECT_TRUE(ui_->IsOpen("BookWindow"));
  EXPECT_EQ(ui_->CreatedCount("BookWindow"), 1);

  // A second double click rewrites the book and brings the open window forward.
  user_->DoubleClick(kMainWindow, BookList(), 2);
  EXPECT_EQ(state_.currentBook.id, Cell(2, 4));
  EXPECT_EQ(ui_->CreatedCount("BookWindow"), 1);
  user_->Close("BookWindow");

  // No selection: every field empty, nothing opens.
  user_->DoubleClick(kMainWindow, BookList(), 999);
  EXPECT_EQ(state_.currentBook, core::Book{});
  EXPECT_FALSE(ui_->IsOpen("BookWindow"));

  // An empty id: the book is copied, nothing opens.
  ui_->SetCell(kMainWindow, BookList(), 3, 4, "");
  user_->DoubleClick(kMainWindow, BookList(), 3);
  EXPECT_EQ(state_.currentBook.title, Cell(3, 0));
  EXPECT_FALSE(ui_->IsOpen("BookWindow"));
}

TEST_F(CatalogHandlersTest, OverlappingLoadsEndCleanly) {
  StartWith({});
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("武侠仙侠_")));
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("总字数榜_")));
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("下一页_")));
  ASSERT_TRUE(user_->Click(kMainWindow, SearchButton()));
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("都市言情_")));
  ui_->WaitForWorkers();
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("都市言情_")), 255u);
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("总字数榜_")), 0u);
  EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
  // The rows are those of whichever loads cleared the list last; a quiet click settles it.
  Click(Gbk("都市言情_"));
  EXPECT_EQ(Rows(), demo::ListPages::kPageSize);
  EXPECT_EQ(Cell(0, 4), std::to_string(site_->Lists().ListBooks(3)[0]->id));
}

TEST_F(CatalogHandlersTest, SitePagesThatFail) {
  // Only a fetch that failed is said (here after the time limit); a page the site sent,
  // however broken, is shown for what it holds.
  struct {
    const char* name;
    demo::Faults faults;
    std::size_t messages;
  } cases[] = {{"EmptyBody", {.emptyBody = true}, 0},
               {"BrokenMarkup", {.brokenMarkup = true}, 0},
               {"ZeroByte", {.zeroByte = true}, 0},
               {"Silent", {.hang = true}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A silent site is given up on after a short silence.
    net::SetTimeLimits(std::chrono::seconds(3),
                       c.faults.hang ? std::chrono::milliseconds(300) : std::chrono::seconds(1));
    demo::DemoSiteOptions o;
    o.faults = c.faults;
    StartWith(o);
    EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
    EXPECT_LT(Rows(), demo::ListPages::kPageSize);
    Click(Gbk("周推荐榜_"));
    EXPECT_EQ(PageTextNow(), "1/1");
    EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
    EXPECT_EQ(Boxes().size(), c.messages);
    for (const auto& box : Boxes()) EXPECT_EQ(box.text, Gbk("网络连接失败,请稍后重试!"));
    ui_.reset();
    site_.reset();
  }
}

// A slow answer followed by a quick action: whenever the slow answer comes, the list, its
// caption and its page numbers are what the quick action shows on its own.
TEST_F(CatalogHandlersTest, SlowThenQuickActionsEndWithTheQuickOne) {
  StartWith({});
  auto slow = OtherSite({.delayMs = 300});
  const std::string byAuthor = "搜索 " + text::GbkToUtf8(site_->Books().Authors().front());
  const struct {
    std::string slow, quick;
  } cases[] = {{"武侠仙侠_", "最近更新_"},
               {"点击总榜_", byAuthor},
               {byAuthor, "玄幻魔法_"},
               {"全本完结_", "总字数榜_"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slow + " then " + c.quick);
    Use(*site_);
    Act(c.quick);
    ui_->WaitForWorkers();
    const Shown alone = Now();
    Click(Gbk("都市言情_"));
    ASSERT_NE(Now(), alone);
    const std::size_t boxes = Boxes().size();

    Use(*slow);
    Act(c.slow);
    Use(*site_);
    Act(c.quick);
    ui_->WaitForWorkers();
    EXPECT_EQ(Now(), alone);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
    EXPECT_EQ(Boxes().size(), boxes);
  }
}

// A load overtaken by a newer one writes nothing when its answer comes, not even the loading
// panel, while the newer one still loads. Paging meanwhile would act on a list that is not
// shown: it does nothing and asks the site nothing. When the newest load then fails, that is
// said once, and a failed search leaves the list as it was, caption included.
TEST_F(CatalogHandlersTest, AnOvertakenLoadWritesNothingWhileTheNewestLoads) {
  const struct {
    const char* newest;
    bool search;
  } cases[] = {{"最新入库_", false}, {"搜索 三体", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newest);
    StartWith({});
    auto slow = OtherSite({.delayMs = 200});
    auto silent = OtherSite({.hang = true});
    const Shown before = Now();
    Use(*slow);
    Act("武侠仙侠_");
    Use(*silent);
    Act(c.newest);
    const Shown loading = Now();
    ASSERT_TRUE(Eventually([&] { return ui_->WorkersRunning() == 1; }));  // the slow answer came
    EXPECT_EQ(Now(), loading);
    EXPECT_EQ(loading.ids, before.ids);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(ui_->Disabled(kMainWindow, SearchButton()), c.search);

    const int workers = ui_->WorkersStarted();
    ui_->SetText(kMainWindow, PageBox(), "2");
    for (const char* paging : {"下一页_", "上一页_", "首页_", "最后页_"}) {
      ASSERT_TRUE(user_->Click(kMainWindow, Gbk(paging)));
    }
    ASSERT_TRUE(user_->Click(kMainWindow, GoButton()));
    EXPECT_EQ(ui_->WorkersStarted(), workers);
    EXPECT_EQ(state_.currentPage, 1);
    EXPECT_EQ(Now(), loading);
    EXPECT_TRUE(Boxes().empty());

    silent->Stop();
    ui_->WaitForWorkers();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], (ui::MessageBoxRecord{Gbk("网络连接失败,请稍后重试!"), 48,
                                                Gbk("Zorvik小说阅读器"), false}));
    const Shown failedRanking{Gbk("最新入库"), "1/1", "1", {}};
    EXPECT_EQ(Now(), c.search ? before : failedRanking);
    if (!c.search) {
      EXPECT_EQ(state_.currentListUrl, settings_.siteBase + "/Book/ShowBookTop.aspx?id=12");
    }
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
    ui_.reset();
  }
}

// A ranking clicked and then the paging labels while it loads: the ranking comes, and no page
// number was appended to its address.
TEST_F(CatalogHandlersTest, PagingWaitsForTheListItActsOn) {
  StartWith({.faults = {.delayMs = 200}});
  ui_->SetText(kMainWindow, PageBox(), "3");
  const int workers = ui_->WorkersStarted();
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("最新入库_")));
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("下一页_")));
  ASSERT_TRUE(user_->Click(kMainWindow, Gbk("最后页_")));
  ASSERT_TRUE(user_->Click(kMainWindow, GoButton()));
  EXPECT_EQ(ui_->WorkersStarted(), workers + 1);
  ui_->WaitForWorkers();
  EXPECT_EQ(Rows(), demo::ListPages::kRankingSize);
  EXPECT_EQ(Cell(0, 4), std::to_string(site_->Lists().RankingBooks(12)[0]->id));
  EXPECT_EQ(PageTextNow(), "1/1");
  EXPECT_EQ(state_.currentPage, 1);
  EXPECT_TRUE(Boxes().empty());
  // The ranking shown, paging answers for it.
  Click(Gbk("下一页_"));
  EXPECT_EQ(Boxes().back().text, Gbk("已经是尾页了!"));
  EXPECT_EQ(ui_->WorkersStarted(), workers + 1);
}

// Each action on a site that has gone away says so once; the list keeps what a failed load
// leaves, and a failed search keeps the list and its caption.
TEST_F(CatalogHandlersTest, AStoppedSiteIsSaidOncePerAction) {
  StartWith({});
  site_->Stop();
  const ui::MessageBoxRecord failed{Gbk("网络连接失败,请稍后重试!"), 48, Gbk("Zorvik小说阅读器"),
                                    false};
  const struct {
    const char* action;
    Shown after;
  } steps[] = {{"下一页_", {Gbk("最近更新"), "/", "", {}}},
               {"搜索 三体", {Gbk("最近更新"), "/", "", {}}},
               {"玄幻魔法_", {Gbk("玄幻魔法"), "/", "", {}}},
               {"点击总榜_", {Gbk("点击总榜"), "1/1", "1", {}}}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].action);
    Act(steps[i].action);
    ui_->WaitForWorkers();
    EXPECT_EQ(Now(), steps[i].after);
    ASSERT_EQ(Boxes().size(), i + 1);
    EXPECT_EQ(Boxes().back(), failed);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  }
}

// Each action on a site that has changed its pages says so once, in a box that blocks nothing:
// the list is left empty as after a failed load, and a search keeps the list and its caption.
// A search that finds nothing is still an empty result.
TEST_F(CatalogHandlersTest, AChangedSiteIsSaidOncePerActionAndAnEmptySearchStaysEmpty) {
  demo::DemoSiteOptions o;
  o.changedMarkup = true;
  StartWith(o);
  const std::string author = text::GbkToUtf8(site_->Books().Authors().front());
  const ui::MessageBoxRecord changed{Gbk("网站页面格式已变化，暂时无法读取"), 48,
                                     Gbk("Zorvik小说阅读器"), false};
  const ui::MessageBoxRecord nothing{Gbk("没有获任何数据!"), 48, Gbk("Zorvik小说阅读器"), false};
  // The start's list, the latest updates.
  EXPECT_EQ(Now(), (Shown{Gbk("最近更新"), "/", "", {}}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back(), changed);
  const struct {
    std::string action;
    Shown after;
    ui::MessageBoxRecord box;
  } steps[] = {{"玄幻魔法_", {Gbk("玄幻魔法"), "/", "", {}}, changed},
               {"搜索 " + author, {Gbk("玄幻魔法"), "/", "", {}}, changed},
               {"点击总榜_", {Gbk("点击总榜"), "1/1", "1", {}}, changed},
               {"搜索 zzzz", {Gbk("搜索 zzzz"), "1/1", "1", {}}, nothing}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].action);
    Act(steps[i].action);
    ui_->WaitForWorkers();
    EXPECT_EQ(Now(), steps[i].after);
    ASSERT_EQ(Boxes().size(), i + 2);
    EXPECT_EQ(Boxes().back(), steps[i].box);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  }
}

// Keys that are not sent: nothing typed (the placeholder, blanks) puts the focus in the field;
// a key too long or with characters GBK lacks is refused with a message. Nothing else changes.
TEST_F(CatalogHandlersTest, SearchKeysThatAreNotSent) {
  StartWith({});
  const std::string tooLong = Gbk("搜索的关键字太长,请不要超过100个字!");
  const std::string unknown = Gbk("搜索的关键字中有无法识别的文字,请修改后再搜索!");
  std::string hundred;
  for (int i = 0; i < kMaxSearchKeyCharacters; ++i) hundred += "书";
  const struct {
    const char* name;
    std::optional<std::string> typed;  // UTF-8; none: the placeholder, untouched
    std::string message;
  } cases[] = {{"Placeholder", std::nullopt, ""},
               {"Empty", "", ""},
               {"Blanks", "   ", ""},
               {"IdeographicBlanks", "　 　", ""},
               {"OneCharacterTooMany", hundred + "书", tooLong},
               {"LongAscii", std::string(101, 'a'), tooLong},
               {"FortyThousand", std::string(40000, 'x'), tooLong},
               {"Emoji", "三体😀", unknown},
               {"Hangul", "한국", unknown}};
  const Shown before = Now();
  const int workers = ui_->WorkersStarted();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_->Focus(kMainWindow, PageBox());
    if (!c.typed) {
      ui_->SetText(kMainWindow, SearchBox(), "");
      ui_->Focus(kMainWindow, SearchBox());
      ui_->Focus(kMainWindow, PageBox());
      ASSERT_EQ(ui_->Text(kMainWindow, SearchBox()), SearchPlaceholder());
    } else {
      user_->TypeText(kMainWindow, SearchBox(), *c.typed);
    }
    const std::size_t boxes = Boxes().size();
    ASSERT_TRUE(user_->Click(kMainWindow, SearchButton()));
    EXPECT_EQ(ui_->FocusedControl(kMainWindow), SearchBox());
    if (c.message.empty()) {
      EXPECT_EQ(Boxes().size(), boxes);
    } else {
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(),
                (ui::MessageBoxRecord{c.message, 48, Gbk("Zorvik小说阅读器"), true}));
    }
    EXPECT_NE(ui_->Text(kMainWindow, SearchBox()), SearchPlaceholder());
    EXPECT_EQ(ui_->WorkersStarted(), workers);
    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  }

  // A hundred characters go out; the site finds nothing under that title.
  user_->TypeText(kMainWindow, SearchBox(), hundred);
  Click(SearchButton());
  EXPECT_EQ(ui_->WorkersStarted(), workers + 1);
  EXPECT_EQ(Boxes().back().text, Gbk("没有获任何数据!"));
  // A key GBK writes, typed with blanks around it, is searched for trimmed.
  const std::string author = site_->Books().Authors().front();
  user_->TypeText(kMainWindow, SearchBox(), " " + text::GbkToUtf8(author) + " ");
  Click(SearchButton());
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("搜索 ") + author);
  EXPECT_EQ(Cell(0, 2), author);
}

}  // namespace
}  // namespace zorvik::catalog
