// The catalogue handlers driven as a user would, through the in-memory window layer, against
// the demo site on loopback.
#include "catalog/CatalogHandlers.h"

#include <gtest/gtest.h>

#include "Catalogue.h"
#include "DemoSite.h"
#include "ListPages.h"
#include "catalog/MainWindowNames.h"
#include "net/Fetch.h"
#include "net/Gbk.h"
#include "net/Text.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using net::Gbk;

class CatalogHandlersTest : public testing::Test {
 protected:
  void StartWith(demo::DemoSiteOptions options) {
    site_ = std::make_unique<demo::DemoSite>(options);
    ASSERT_TRUE(site_->Start()) << site_->Error();
    settings_ = app::Settings::Defaults();
    settings_.siteBase = site_->SiteBase();
    settings_.serviceBase = site_->ServiceBase();
    ui_ = std::make_unique<ui::HeadlessWindowLayer>(settings_.serviceBase);
    ctx_ = std::make_unique<app::Context>(app::Context{*ui_, settings_, state_});
    Install(*ctx_);
    ui_->LoadWindow(kMainWindow);
    ui_->WaitForWorkers();
  }
  void SetUp() override {}
  void TearDown() override {
    if (ui_) ui_->WaitForWorkers();
    net::SetTimeLimits(60, 30);
  }

  std::string Cell(int row, int col) { return ui_->Cell(kMainWindow, BookList(), row, col); }
  int Rows() { return ui_->RowCount(kMainWindow, BookList()); }
  void Click(const std::string& control) {
    ASSERT_TRUE(ui_->Click(kMainWindow, control));
    ui_->WaitForWorkers();
  }
  std::string PageTextNow() { return ui_->Text(kMainWindow, PageText()); }
  std::vector<ui::MessageBoxRecord> Boxes() { return ui_->MessageBoxes(); }
  // The title the list shows for a book: bait titles carry "txt下载", which the list drops.
  static std::string ShownTitle(const demo::Book& b) { return b.title; }

  std::unique_ptr<demo::DemoSite> site_;
  app::Settings settings_;
  app::ProgramState state_;
  std::unique_ptr<ui::HeadlessWindowLayer> ui_;
  std::unique_ptr<app::Context> ctx_;
};

TEST_F(CatalogHandlersTest, StartsOnTheLatestUpdates) {
  StartWith({});
  EXPECT_EQ(ui_->Text(kMainWindow, ""), MainCaption());
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("最近更新"));
  for (const CatalogLabel& label : CatalogLabels()) {
    EXPECT_EQ(ui_->TextColour(kMainWindow, label.control),
              label.caption == Gbk("最近更新") ? 255u : 0u)
        << net::GbkToUtf8(label.caption);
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
  EXPECT_EQ(state_.currentListUrl.Get(), site_->SiteBase() + "/Book/ShowBookList.aspx?page=");
}

TEST_F(CatalogHandlersTest, CategoryAndRankingLabels) {
  StartWith({});
  ui_->SetText(kMainWindow, PageText(), "");
  Click(Gbk("玄幻魔法_"));
  EXPECT_EQ(ui_->Text(kMainWindow, ListGroup()), Gbk("玄幻魔法"));
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("玄幻魔法_")), 255u);
  EXPECT_EQ(ui_->TextColour(kMainWindow, Gbk("最近更新_")), 0u);
  EXPECT_EQ(state_.currentListUrl.Get(),
            site_->SiteBase() + "/Book/ShowBookList.aspx?tclassid=1&page=");
  EXPECT_EQ(Cell(0, 4), std::to_string(site_->Lists().ListBooks(1)[0]->id));
  EXPECT_EQ(PageTextNow(), "1/" + std::to_string(site_->Lists().LastPage(1)));

  Click(Gbk("点击总榜_"));
  EXPECT_EQ(PageTextNow(), "1/1");
  EXPECT_EQ(state_.lastPage.Get(), "1");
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
  for (const std::string& typed : {std::string("0"), std::string("-3"), std::string("abc"),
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
  ASSERT_TRUE(ui_->PressEnter(kMainWindow, PageBox()));
  ui_->WaitForWorkers();
  EXPECT_EQ(PageTextNow(), "3/" + last);
  ui_->Focus(kMainWindow, SearchBox());
  EXPECT_FALSE(ui_->DefaultButton(kMainWindow, GoButton()));
}

TEST_F(CatalogHandlersTest, SearchByAuthorWithBlanksAndGbk) {
  StartWith({});
  const std::string author = site_->Books().Authors().front();
  ui_->Focus(kMainWindow, SearchBox());
  EXPECT_EQ(ui_->Text(kMainWindow, SearchBox()), "");
  EXPECT_EQ(ui_->TextColour(kMainWindow, SearchBox()), 0u);
  EXPECT_TRUE(ui_->DefaultButton(kMainWindow, SearchButton()));
  ui_->SetText(kMainWindow, SearchBox(), " " + author + Gbk("　"));
  ASSERT_TRUE(ui_->PressEnter(kMainWindow, SearchBox()));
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
  state_.lastPage.Set("77");
  ui_->SetText(kMainWindow, SearchBox(), "zzzz nothing");
  Click(SearchButton());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            (ui::MessageBoxRecord{Gbk("没有获任何数据!"), 48, Gbk("Zorvik小说阅读器"), false}));
  EXPECT_EQ(Cell(0, 4), firstId);
  EXPECT_EQ(PageTextNow(), pageText);
  EXPECT_EQ(state_.lastPage.Get(), "77");
  EXPECT_FALSE(ui_->Disabled(kMainWindow, SearchButton()));
  EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
}

TEST_F(CatalogHandlersTest, DoubleClickOpensTheBook) {
  StartWith({});
  ASSERT_TRUE(ui_->DoubleClick(kMainWindow, BookList(), 1));
  app::Book b = state_.currentBook.Get();
  EXPECT_EQ(b, (app::Book{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 4)}));
  EXPECT_TRUE(ui_->IsOpen("BookWindow"));
  EXPECT_EQ(ui_->CreatedCount("BookWindow"), 1);

  // A second double click rewrites the book and brings the open window forward.
  ui_->DoubleClick(kMainWindow, BookList(), 2);
  EXPECT_EQ(state_.currentBook.Get().id, Cell(2, 4));
  EXPECT_EQ(ui_->CreatedCount("BookWindow"), 1);
  ui_->Close("BookWindow");

  // No selection: every field empty, nothing opens.
  ui_->DoubleClick(kMainWindow, BookList(), 999);
  EXPECT_EQ(state_.currentBook.Get(), app::Book{});
  EXPECT_FALSE(ui_->IsOpen("BookWindow"));

  // An empty id: the book is copied, nothing opens.
  ui_->SetCell(kMainWindow, BookList(), 3, 4, "");
  ui_->DoubleClick(kMainWindow, BookList(), 3);
  EXPECT_EQ(state_.currentBook.Get().title, Cell(3, 0));
  EXPECT_FALSE(ui_->IsOpen("BookWindow"));
}

TEST_F(CatalogHandlersTest, OverlappingLoadsEndCleanly) {
  StartWith({});
  ASSERT_TRUE(ui_->Click(kMainWindow, Gbk("武侠仙侠_")));
  ASSERT_TRUE(ui_->Click(kMainWindow, Gbk("总字数榜_")));
  ASSERT_TRUE(ui_->Click(kMainWindow, Gbk("下一页_")));
  ASSERT_TRUE(ui_->Click(kMainWindow, SearchButton()));
  ASSERT_TRUE(ui_->Click(kMainWindow, Gbk("都市言情_")));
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
  struct {
    const char* name;
    demo::Faults faults;
  } cases[] = {{"EmptyBody", {.emptyBody = true}},
               {"BrokenMarkup", {.brokenMarkup = true}},
               {"ZeroByte", {.zeroByte = true}},
               {"Silent", {.hang = true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::SetTimeLimits(3, 1);
    demo::DemoSiteOptions o;
    o.faults = c.faults;
    StartWith(o);
    EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
    EXPECT_LT(Rows(), demo::ListPages::kPageSize);
    Click(Gbk("周推荐榜_"));
    EXPECT_EQ(PageTextNow(), "1/1");
    EXPECT_FALSE(ui_->Visible(kMainWindow, LoadingPanel()));
    ui_.reset();
    site_.reset();
  }
}

}  // namespace
}  // namespace zorvik::catalog
