#include "catalog/CatalogHandlers.h"

#include <string_view>
#include <utility>

#include "catalog/MainWindowNames.h"
#include "catalog/Paging.h"
#include "net/FetchResult.h"
#include "text/Text.h"
#include "ui/Job.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using ui::EventKind;

constexpr ui::Colour kRed = 255;
constexpr ui::Colour kBlack = 0;
constexpr ui::Colour kGrey = 0x808080;

// The title of the search's messages and of the network failure message.
const std::string& ProgramTitle() { return text::Gbk("Zorvik小说阅读器"); }

// --- List loads ---
// Every list load (a catalogue label, a paging move, a search) takes the next number when it
// begins, on the window thread, before it changes anything. Its job fetches and parses off the
// window thread; its result is applied on the window thread only while it is still the newest
// load, so quick clicks end with the list asked for last, whichever answer comes last.

ListLoad BeginListLoad(const core::Context& ctx, std::string caption, std::string address) {
  ctx.state.listCaption = caption;
  ctx.state.listLoading = true;
  return ListLoad{++ctx.state.listLoad, std::move(caption), std::move(address)};
}

// What a list load's job brings back.
struct ListResult {
  ListPage page;
  bool failed = false;   // the fetch itself failed
  bool changed = false;  // the page came, but the site has changed its pages
};

ListPage ParseList(ListKind kind, std::string_view text) {
  switch (kind) {
    case ListKind::Ranking:
      return ParseRankingPage(text);
    case ListKind::Search:
      return ParseSearchPage(text);
    case ListKind::Catalog:
      break;
  }
  return ParseCatalogPage(text);
}

bool LooksChanged(ListKind kind, std::string_view text) {
  switch (kind) {
    case ListKind::Ranking:
      return RankingPageLooksChanged(text);
    case ListKind::Search:
      return SearchPageLooksChanged(text);
    case ListKind::Catalog:
      break;
  }
  return CatalogPageLooksChanged(text);
}

// A list page read off the window thread. Only a page without rows can tell of a changed site.
ListResult ReadList(ListKind kind, const net::FetchedPage& fetched) {
  ListResult r{ParseList(kind, fetched.text), fetched.failed};
  r.changed = !r.failed && r.page.rows.empty() && LooksChanged(kind, fetched.text);
  return r;
}

// The one message of an action whose fetch failed; it blocks no window.
void TellNetworkFailed(const core::Context& ctx) {
  ctx.ui.ShowMessage(text::Gbk("网络连接失败,请稍后重试!"), ui::kMbWarning, ProgramTitle());
}

// The one message of an action whose page came in a form the reader cannot read: whatever the
// list shows, it is not what was asked for, and waiting will not mend it.
void TellSiteChanged(const core::Context& ctx) {
  ctx.ui.ShowMessage(text::Gbk("网站页面格式已变化，暂时无法读取"), ui::kMbWarning, ProgramTitle());
}

// The rows, appended one by one, LastPage and the page text (the current and the last page
// number joined by "/").
void WriteList(const core::Context& ctx, const ListLoad& load, const ListPage& page) {
  ui::WindowLayer& ui = ctx.ui;
  ui.ClearRows(kMainWindow, BookList());
  for (const ListRow& r : page.rows) {
    int i = ui.AppendRow(kMainWindow, BookList());
    ui.SetCell(kMainWindow, BookList(), i, 4, r.bookId);
    ui.SetCell(kMainWindow, BookList(), i, 0, r.title);
    ui.SetCell(kMainWindow, BookList(), i, 1, r.latestChapter);
    ui.SetCell(kMainWindow, BookList(), i, 2, r.author);
    ui.SetCell(kMainWindow, BookList(), i, 3, r.updateTime);
  }
  ctx.state.shownListCaption = load.caption;
  ctx.state.lastPage = page.last;
  ui.SetText(kMainWindow, PageText(), page.current + "/" + page.last);
}

// A search that found nothing, whose fetch failed or whose page could not be read: the list
// keeps its rows and page numbers. A failed or unread search also gives the list its caption
// back: nothing was searched.
void ApplyEmptySearch(const core::Context& ctx, const ListResult& result) {
  ui::WindowLayer& ui = ctx.ui;
  if (result.failed || result.changed) {
    ctx.state.listCaption = ctx.state.shownListCaption;
    ui.SetText(kMainWindow, ListGroup(), ctx.state.listCaption);
  }
  ui.SetDisabled(kMainWindow, SearchButton(), false);
  ui.SetVisible(kMainWindow, LoadingPanel(), false);
  if (result.failed) {
    TellNetworkFailed(ctx);
  } else if (result.changed) {
    TellSiteChanged(ctx);
  } else {
    ui.ShowMessage(text::Gbk("没有获任何数据!"), ui::kMbWarning, ProgramTitle());
  }
}

// A load's result, on the window thread: the list, the loading panel hidden (and the search
// button back, for a search); then, when the fetch failed, the message that says so. An
// overtaken load's result is dropped whole.
void ApplyListLoad(const core::Context& ctx, const ListLoad& load, const ListResult& result) {
  if (ctx.state.listLoad != load.number) return;
  ctx.state.listLoading = false;
  if (load.kind == ListKind::Search && (result.failed || result.page.rows.empty())) {
    ApplyEmptySearch(ctx, result);
    return;
  }
  WriteList(ctx, load, result.page);
  ctx.ui.SetVisible(kMainWindow, LoadingPanel(), false);
  if (load.kind == ListKind::Search) ctx.ui.SetDisabled(kMainWindow, SearchButton(), false);
  if (result.failed) TellNetworkFailed(ctx);
  if (result.changed) TellSiteChanged(ctx);
}

void StartListLoad(const core::Context& ctx, ListLoad load) {
  const std::string address = load.address;
  const ListKind kind = load.kind;
  ui::RunJob(
      ctx.ui, [address, kind] { return ReadList(kind, net::FetchSitePage(address)); },
      [ctx, load = std::move(load)](const ListResult& result) {
        ApplyListLoad(ctx, load, result);
      });
}

// --- Search ---

// Characters of GBK text: a byte of 0x80 or above starts a character of two bytes.
int CharacterCount(std::string_view gbk) {
  int n = 0;
  for (std::size_t i = 0; i < gbk.size(); i += static_cast<unsigned char>(gbk[i]) >= 0x80 ? 2 : 1)
    ++n;
  return n;
}

// Search field: the grey placeholder while it is empty and unfocused.
void SearchGotFocus(const core::Context& ctx) {
  if (ctx.ui.Text(kMainWindow, SearchBox()) != SearchPlaceholder()) return;
  ctx.ui.SetText(kMainWindow, SearchBox(), "");
  ctx.ui.SetTextColour(kMainWindow, SearchBox(), kBlack);
  ctx.ui.SetDefaultButton(kMainWindow, SearchButton(), true);
}

void SearchLostFocus(const core::Context& ctx) {
  if (!ctx.ui.Text(kMainWindow, SearchBox()).empty()) return;
  ctx.ui.SetTextColour(kMainWindow, SearchBox(), kGrey);
  ctx.ui.SetText(kMainWindow, SearchBox(), SearchPlaceholder());
  ctx.ui.SetDefaultButton(kMainWindow, SearchButton(), false);
}

// Why the typed key is not sent, or nullptr when it may be (UTF-8).
const char* SearchKeyRefusal(const core::Context& ctx, const std::string& key) {
  if (CharacterCount(key) > kMaxSearchKeyCharacters) {
    return "搜索的关键字太长,请不要超过100个字!";
  }
  if (!ctx.ui.TextFitsGbk(kMainWindow, SearchBox())) {
    return "搜索的关键字中有无法识别的文字,请修改后再搜索!";
  }
  return nullptr;
}

void StartSearch(const core::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  const std::string typed = ui.Text(kMainWindow, SearchBox());
  const std::string key = text::Trim(typed);
  // Nothing typed: nothing to ask the site; the field takes the focus for typing.
  if (key.empty() || typed == SearchPlaceholder()) {
    ui.Focus(kMainWindow, SearchBox());
    return;
  }
  if (const char* refusal = SearchKeyRefusal(ctx, key)) {
    ui.MessageBox(text::Gbk(refusal), ui::kMbWarning, ProgramTitle());
    ui.Focus(kMainWindow, SearchBox());
    return;
  }
  // The key checked here is the one sent.
  ListLoad load = BeginListLoad(
      ctx, text::Gbk("搜索 ") + key,
      text::ReplaceAll(ctx.settings.siteBase + "/Book/Search.aspx?SearchClass=1&SearchKey={Key}",
                       "{Key}", text::UrlEncode(key)));
  load.kind = ListKind::Search;
  ui.SetDisabled(kMainWindow, SearchButton(), true);
  ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ui.SetText(kMainWindow, ListGroup(), load.caption);
  for (const CatalogLabel& label : CatalogLabels()) {
    ui.SetTextColour(kMainWindow, label.control, kBlack);
  }
  StartListLoad(ctx, std::move(load));
}

// --- Paging ---

void Page(const core::Context& ctx, PageAction action) {
  // While a list loads (the loading panel says so), the list shown is not the one the paging
  // would act on.
  if (ctx.state.listLoading) return;
  std::string typed = action == PageAction::Go ? ctx.ui.Text(kMainWindow, PageBox()) : "";
  PagingDecision d = DecidePaging(action, ctx.ui.RowCount(kMainWindow, BookList()),
                                  ctx.state.currentPage, ctx.state.lastPage, typed);
  if (!d.newPage) {
    ctx.ui.MessageBox(d.message, ui::kMbOk, PagingTitle());
    if (d.clearPageBox) {
      ctx.ui.SetText(kMainWindow, PageBox(), "");
      ctx.ui.Focus(kMainWindow, PageBox());
    }
    return;
  }
  ListLoad load = BeginListLoad(ctx, ctx.state.listCaption,
                                ctx.state.currentListUrl + std::to_string(*d.newPage));
  ctx.ui.ClearRows(kMainWindow, BookList());
  ctx.state.currentPage = *d.newPage;
  StartListLoad(ctx, std::move(load));
}

void OpenSelectedBook(const core::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  int row = ui.Selection(kMainWindow, BookList());
  core::Book book{
      ui.Cell(kMainWindow, BookList(), row, 0), ui.Cell(kMainWindow, BookList(), row, 1),
      ui.Cell(kMainWindow, BookList(), row, 2), ui.Cell(kMainWindow, BookList(), row, 4)};
  const bool open = !book.id.empty();
  ctx.state.currentBook = std::move(book);
  if (open) ui.LoadWindow("BookWindow");
}

void OnCreated(const core::Context& ctx, const MainWindowHooks& hooks) {
  if (hooks.attachSkin) hooks.attachSkin();
  ctx.ui.SetText(kMainWindow, "", MainCaption());
  if (hooks.stripeBookList) hooks.stripeBookList();
  SearchLostFocus(ctx);
  if (hooks.checkForUpdate) hooks.checkForUpdate();
  SelectLabel(ctx, LatestUpdatesLabel());
}

}  // namespace

void SelectLabel(const core::Context& ctx, const CatalogLabel& label) {
  ui::WindowLayer& ui = ctx.ui;
  // A ranking has one page; the other lists start on page 1.
  ListLoad load = BeginListLoad(
      ctx, label.caption,
      ctx.settings.siteBase + label.path + (label.loader == Loader::Ranking ? "" : "1"));
  if (label.loader == Loader::Ranking) load.kind = ListKind::Ranking;
  ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ctx.state.currentPage = 1;
  ui.SetText(kMainWindow, ListGroup(), label.caption);
  ui.SetTextColour(kMainWindow, label.control, kRed);
  for (const CatalogLabel& other : CatalogLabels()) {
    if (other.control != label.control) ui.SetTextColour(kMainWindow, other.control, kBlack);
  }
  ctx.state.currentListUrl = ctx.settings.siteBase + label.path;
  // A search this click overtakes no longer holds the search button.
  ui.SetDisabled(kMainWindow, SearchButton(), false);
  StartListLoad(ctx, std::move(load));
}

void Install(const core::Context& ctx, MainWindowHooks hooks) {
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
