#include "catalog/CatalogHandlers.h"

#include "catalog/MainWindowNames.h"
#include "catalog/Paging.h"
#include "net/Fetch.h"
#include "net/Text.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using ui::EventKind;

constexpr ui::Colour kRed = 255;
constexpr ui::Colour kBlack = 0;
constexpr ui::Colour kGrey = 0x808080;

void ShowPageText(const app::Context& ctx, const ListPage& page) {
  ctx.state.lastPage.Set(page.last);
  ctx.ui.SetText(kMainWindow, PageText(), page.current + "/" + page.last);
}

// Search field: the grey placeholder while it is empty and unfocused.
void SearchGotFocus(const app::Context& ctx) {
  if (ctx.ui.Text(kMainWindow, SearchBox()) != SearchPlaceholder()) return;
  ctx.ui.SetText(kMainWindow, SearchBox(), "");
  ctx.ui.SetTextColour(kMainWindow, SearchBox(), kBlack);
  ctx.ui.SetDefaultButton(kMainWindow, SearchButton(), true);
}

void SearchLostFocus(const app::Context& ctx) {
  if (!ctx.ui.Text(kMainWindow, SearchBox()).empty()) return;
  ctx.ui.SetTextColour(kMainWindow, SearchBox(), kGrey);
  ctx.ui.SetText(kMainWindow, SearchBox(), SearchPlaceholder());
  ctx.ui.SetDefaultButton(kMainWindow, SearchButton(), false);
}

void StartSearch(const app::Context& ctx) {
  ctx.ui.SetDisabled(kMainWindow, SearchButton(), true);
  ctx.ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ctx.ui.SetText(kMainWindow, ListGroup(),
                 net::Gbk("搜索 ") + net::Trim(ctx.ui.Text(kMainWindow, SearchBox())));
  for (const CatalogLabel& label : CatalogLabels()) {
    ctx.ui.SetTextColour(kMainWindow, label.control, kBlack);
  }
  ctx.ui.StartWorker([ctx] { LoadSearchResults(ctx); });
}

void Page(const app::Context& ctx, PageAction action) {
  std::string typed = action == PageAction::Go ? ctx.ui.Text(kMainWindow, PageBox()) : "";
  PagingDecision d = DecidePaging(action, ctx.ui.RowCount(kMainWindow, BookList()),
                                  ctx.state.currentPage.Get(), ctx.state.lastPage.Get(), typed);
  if (!d.newPage) {
    ctx.ui.MessageBox(d.message, ui::kMbOk, PagingTitle());
    if (d.clearPageBox) {
      ctx.ui.SetText(kMainWindow, PageBox(), "");
      ctx.ui.Focus(kMainWindow, PageBox());
    }
    return;
  }
  ctx.ui.ClearRows(kMainWindow, BookList());
  ctx.state.currentPage.Set(*d.newPage);
  ctx.ui.StartWorker([ctx] { LoadCatalogPage(ctx); });
}

void OpenSelectedBook(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  int row = ui.Selection(kMainWindow, BookList());
  app::Book book{ui.Cell(kMainWindow, BookList(), row, 0), ui.Cell(kMainWindow, BookList(), row, 1),
                 ui.Cell(kMainWindow, BookList(), row, 2),
                 ui.Cell(kMainWindow, BookList(), row, 4)};
  const bool open = !book.id.empty();
  ctx.state.currentBook.Set(std::move(book));
  if (open) ui.LoadWindow("BookWindow");
}

void OnCreated(const app::Context& ctx, const MainWindowHooks& hooks) {
  if (hooks.attachSkin) hooks.attachSkin();
  ctx.ui.SetText(kMainWindow, "", MainCaption());
  if (hooks.stripeBookList) hooks.stripeBookList();
  SearchLostFocus(ctx);
  if (hooks.checkForUpdate) ctx.ui.StartWorker(hooks.checkForUpdate);
  SelectLabel(ctx, LatestUpdatesLabel());
}

}  // namespace

void WriteRows(ui::WindowLayer& ui, const std::vector<ListRow>& rows) {
  ui.ClearRows(kMainWindow, BookList());
  for (const ListRow& r : rows) {
    int i = ui.AppendRow(kMainWindow, BookList());
    ui.SetCell(kMainWindow, BookList(), i, 4, r.bookId);
    ui.SetCell(kMainWindow, BookList(), i, 0, r.title);
    ui.SetCell(kMainWindow, BookList(), i, 1, r.latestChapter);
    ui.SetCell(kMainWindow, BookList(), i, 2, r.author);
    ui.SetCell(kMainWindow, BookList(), i, 3, r.updateTime);
  }
}

void LoadRankingPage(const app::Context& ctx) {
  const std::string url = ctx.state.currentListUrl.Get();
  ListPage page = ParseRankingPage(net::FetchPage(url));
  WriteRows(ctx.ui, page.rows);
  ShowPageText(ctx, page);
  ctx.ui.SetVisible(kMainWindow, LoadingPanel(), false);
}

void LoadCatalogPage(const app::Context& ctx) {
  const std::string url =
      ctx.state.currentListUrl.Get() + std::to_string(ctx.state.currentPage.Get());
  ListPage page = ParseCatalogPage(net::FetchPage(url));
  WriteRows(ctx.ui, page.rows);
  ShowPageText(ctx, page);
  ctx.ui.SetVisible(kMainWindow, LoadingPanel(), false);
}

void LoadSearchResults(const app::Context& ctx) {
  const std::string key = net::UrlEncode(net::Trim(ctx.ui.Text(kMainWindow, SearchBox())));
  const std::string url = net::ReplaceAll(
      ctx.settings.siteBase + "/Book/Search.aspx?SearchClass=1&SearchKey={Key}", "{Key}", key);
  ListPage page = ParseSearchPage(net::FetchPage(url));
  if (page.rows.empty()) {
    ctx.ui.MessageBox(net::Gbk("没有获任何数据!"), ui::kMbWarning, net::Gbk("Zorvik小说阅读器"));
    ctx.ui.SetDisabled(kMainWindow, SearchButton(), false);
    ctx.ui.SetVisible(kMainWindow, LoadingPanel(), false);
    return;
  }
  WriteRows(ctx.ui, page.rows);
  ShowPageText(ctx, page);
  ctx.ui.SetVisible(kMainWindow, LoadingPanel(), false);
  ctx.ui.SetDisabled(kMainWindow, SearchButton(), false);
}

void SelectLabel(const app::Context& ctx, const CatalogLabel& label) {
  ui::WindowLayer& ui = ctx.ui;
  ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ctx.state.currentPage.Set(1);
  ui.SetText(kMainWindow, ListGroup(), label.caption);
  ui.SetTextColour(kMainWindow, label.control, kRed);
  for (const CatalogLabel& other : CatalogLabels()) {
    if (other.control != label.control) ui.SetTextColour(kMainWindow, other.control, kBlack);
  }
  ctx.state.currentListUrl.Set(ctx.settings.siteBase + label.path);
  if (label.loader == Loader::Ranking) {
    ui.StartWorker([ctx] { LoadRankingPage(ctx); });
  } else {
    ui.StartWorker([ctx] { LoadCatalogPage(ctx); });
  }
}

void Install(const app::Context& ctx, MainWindowHooks hooks) {
  ui::WindowLayer& ui = ctx.ui;
  ui.On(kMainWindow, "", EventKind::Created,
        [ctx, hooks](const ui::Event&) { OnCreated(ctx, hooks); });
  ui.On(kMainWindow, "", EventKind::WillBeDestroyed,
        [ctx](const ui::Event&) { ctx.ui.ExitProgram(0); });
  for (const CatalogLabel& label : CatalogLabels()) {
    ui.On(kMainWindow, label.control, EventKind::LeftButtonReleased,
          [ctx, &label](const ui::Event&) { SelectLabel(ctx, label); });
  }
  ui.On(kMainWindow, BookList(), EventKind::DoubleClicked,
        [ctx](const ui::Event&) { OpenSelectedBook(ctx); });

  const std::pair<const std::string*, PageAction> paging[] = {
      {&FirstPage(), PageAction::First},
      {&PreviousPage(), PageAction::Previous},
      {&NextPage(), PageAction::Next},
      {&LastPage(), PageAction::Last}};
  for (const auto& [control, action] : paging) {
    ui.On(kMainWindow, *control, EventKind::LeftButtonReleased,
          [ctx, action = action](const ui::Event&) { Page(ctx, action); });
  }
  ui.On(kMainWindow, GoButton(), EventKind::Clicked,
        [ctx](const ui::Event&) { Page(ctx, PageAction::Go); });
  ui.On(kMainWindow, PageBox(), EventKind::GotFocus,
        [ctx](const ui::Event&) { ctx.ui.SetDefaultButton(kMainWindow, GoButton(), true); });
  ui.On(kMainWindow, PageBox(), EventKind::LostFocus,
        [ctx](const ui::Event&) { ctx.ui.SetDefaultButton(kMainWindow, GoButton(), false); });

  ui.On(kMainWindow, SearchBox(), EventKind::GotFocus,
        [ctx](const ui::Event&) { SearchGotFocus(ctx); });
  ui.On(kMainWindow, SearchBox(), EventKind::LostFocus,
        [ctx](const ui::Event&) { SearchLostFocus(ctx); });
  ui.On(kMainWindow, SearchButton(), EventKind::Clicked,
        [ctx](const ui::Event&) { StartSearch(ctx); });
}

}  // namespace zorvik::catalog
