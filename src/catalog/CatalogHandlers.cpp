#include "catalog/CatalogHandlers.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "catalog/MainWindowNames.h"
#include "catalog/Paging.h"
#include "net/FetchResult.h"
#include "net/Text.h"

namespace zorvik::catalog {
namespace {

using namespace names;
using ui::EventKind;

constexpr ui::Colour kRed = 255;
constexpr ui::Colour kBlack = 0;
constexpr ui::Colour kGrey = 0x808080;

// The title of the search's messages and of the network failure message.
const std::string& ProgramTitle() { return net::Gbk("Zorvik小说阅读器"); }

// --- List loads ---
// Every list load (a catalogue label, a paging move, a search) takes the next number when it
// begins, on the window thread, before it changes anything. Only the newest load writes the
// list, LastPage, the page text, the loading panel, the search button and its message: a load
// that a newer one has overtaken drops what it fetched, so quick clicks end with the list
// asked for last, whichever answer comes last. Loads write one at a time (listWrites), so the
// rows of two never mix. The window thread never takes that lock: a worker holding it may be
// waiting for the window thread.

ListLoad BeginListLoad(const app::Context& ctx, std::string caption, std::string address) {
  ctx.state.listCaption.Set(caption);
  return ListLoad{++ctx.state.listLoad, std::move(caption), std::move(address)};
}

bool IsNewest(const app::Context& ctx, const ListLoad& load) {
  return ctx.state.listLoad.load() == load.number;
}

// The newest load has not written its list yet.
bool ListLoadInFlight(const app::Context& ctx) {
  return ctx.state.listLoadDone.load() != ctx.state.listLoad.load();
}

// The writes of one load, each made only while it is the newest. A label click or a search
// may begin on the window thread between a check and the write that follows it: the loading
// panel and the caption are then set back to what that newer load made them.
class ListWrites {
 public:
  ListWrites(const app::Context& ctx, const ListLoad& load)
      : ctx_(ctx), load_(load), lock_(ctx.state.listWrites) {}

  bool Newest() const { return IsNewest(ctx_, load_); }

  // The rows, appended one by one, LastPage and the page text (the current and the last page
  // number joined by "/"). Written whole once begun, so that they always belong together.
  void List(const ListPage& page) {
    if (!Newest()) return;
    ui::WindowLayer& ui = ctx_.ui;
    ui.ClearRows(kMainWindow, BookList());
    for (const ListRow& r : page.rows) {
      int i = ui.AppendRow(kMainWindow, BookList());
      ui.SetCell(kMainWindow, BookList(), i, 4, r.bookId);
      ui.SetCell(kMainWindow, BookList(), i, 0, r.title);
      ui.SetCell(kMainWindow, BookList(), i, 1, r.latestChapter);
      ui.SetCell(kMainWindow, BookList(), i, 2, r.author);
      ui.SetCell(kMainWindow, BookList(), i, 3, r.updateTime);
    }
    ctx_.state.shownListCaption.Set(load_.caption);
    ctx_.state.lastPage.Set(page.last);
    ui.SetText(kMainWindow, PageText(), page.current + "/" + page.last);
  }

  void HideLoadingPanel() {
    if (!Newest()) return;
    ctx_.ui.SetVisible(kMainWindow, LoadingPanel(), false);
    // Label clicks and searches show the panel for their own load.
    if (!Newest()) ctx_.ui.SetVisible(kMainWindow, LoadingPanel(), true);
  }

  // A failed search: the caption of the list that is shown comes back.
  void CaptionOfShownList() {
    if (!Newest()) return;
    const std::string caption = ctx_.state.shownListCaption.Get();
    ctx_.state.listCaption.Set(caption);
    ctx_.ui.SetText(kMainWindow, ListGroup(), caption);
    // Until no load has begun during the write, the caption is the newest load's.
    for (std::uint64_t newest; (newest = ctx_.state.listLoad.load()) != load_.number;) {
      ctx_.ui.SetText(kMainWindow, ListGroup(), ctx_.state.listCaption.Get());
      if (ctx_.state.listLoad.load() == newest) break;
    }
  }

  void EnableSearchButton() {
    if (Newest()) ctx_.ui.SetDisabled(kMainWindow, SearchButton(), false);
  }

  // The load has written its list: paging acts on it again.
  void Done() {
    if (Newest()) ctx_.state.listLoadDone = load_.number;
  }

 private:
  const app::Context& ctx_;
  const ListLoad& load_;
  std::lock_guard<std::mutex> lock_;
};

// The one message of an action whose fetch failed.
void TellNetworkFailed(const app::Context& ctx, const ListLoad& load) {
  if (!IsNewest(ctx, load)) return;
  ctx.ui.MessageBox(net::Gbk("网络连接失败,请稍后重试!"), ui::kMbWarning, ProgramTitle());
}

// A catalogue or ranking load's result: the list, the loading panel hidden; then,
// when the fetch failed, the message that says so.
void ShowList(const app::Context& ctx, const ListLoad& load, const ListPage& page, bool failed) {
  {
    ListWrites write(ctx, load);
    write.List(page);
    write.HideLoadingPanel();
    write.Done();
  }
  if (failed) TellNetworkFailed(ctx, load);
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

// Why the typed key is not sent, or nullptr when it may be (UTF-8).
const char* SearchKeyRefusal(const app::Context& ctx, const std::string& key) {
  if (CharacterCount(key) > kMaxSearchKeyCharacters) {
    return "搜索的关键字太长,请不要超过100个字!";
  }
  if (!ctx.ui.TextFitsGbk(kMainWindow, SearchBox())) {
    return "搜索的关键字中有无法识别的文字,请修改后再搜索!";
  }
  return nullptr;
}

void StartSearch(const app::Context& ctx) {
  ui::WindowLayer& ui = ctx.ui;
  const std::string typed = ui.Text(kMainWindow, SearchBox());
  const std::string key = net::Trim(typed);
  // Nothing typed: nothing to ask the site; the field takes the focus for typing.
  if (key.empty() || typed == SearchPlaceholder()) {
    ui.Focus(kMainWindow, SearchBox());
    return;
  }
  if (const char* refusal = SearchKeyRefusal(ctx, key)) {
    ui.MessageBox(net::Gbk(refusal), ui::kMbWarning, ProgramTitle());
    ui.Focus(kMainWindow, SearchBox());
    return;
  }
  // The key checked here is the one sent.
  ListLoad load = BeginListLoad(
      ctx, net::Gbk("搜索 ") + key,
      net::ReplaceAll(ctx.settings.siteBase + "/Book/Search.aspx?SearchClass=1&SearchKey={Key}",
                      "{Key}", net::UrlEncode(key)));
  ui.SetDisabled(kMainWindow, SearchButton(), true);
  ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ui.SetText(kMainWindow, ListGroup(), load.caption);
  for (const CatalogLabel& label : CatalogLabels()) {
    ui.SetTextColour(kMainWindow, label.control, kBlack);
  }
  ui.StartWorker([ctx, load = std::move(load)] { LoadSearchResults(ctx, load); });
}

// --- Paging ---

void Page(const app::Context& ctx, PageAction action) {
  // While a list loads (the loading panel says so), the list shown is not the one the paging
  // would act on.
  if (ListLoadInFlight(ctx)) return;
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
  ListLoad load = BeginListLoad(ctx, ctx.state.listCaption.Get(),
                                ctx.state.currentListUrl.Get() + std::to_string(*d.newPage));
  ctx.ui.ClearRows(kMainWindow, BookList());
  ctx.state.currentPage.Set(*d.newPage);
  ctx.ui.StartWorker([ctx, load = std::move(load)] { LoadCatalogPage(ctx, load); });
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

void LoadRankingPage(const app::Context& ctx, const ListLoad& load) {
  if (!IsNewest(ctx, load)) return;
  net::FetchedPage fetched = net::FetchSitePage(load.address);
  ShowList(ctx, load, ParseRankingPage(fetched.text), fetched.failed);
}

void LoadCatalogPage(const app::Context& ctx, const ListLoad& load) {
  if (!IsNewest(ctx, load)) return;
  net::FetchedPage fetched = net::FetchSitePage(load.address);
  ShowList(ctx, load, ParseCatalogPage(fetched.text), fetched.failed);
}

void LoadSearchResults(const app::Context& ctx, const ListLoad& load) {
  if (!IsNewest(ctx, load)) return;
  net::FetchedPage fetched = net::FetchSitePage(load.address);
  ListPage page = ParseSearchPage(fetched.text);
  if (fetched.failed || page.rows.empty()) {
    // The list keeps its rows and page numbers. A failed search also gives the list its
    // caption back: nothing was searched.
    if (!IsNewest(ctx, load)) return;
    if (fetched.failed) {
      TellNetworkFailed(ctx, load);
    } else {
      ctx.ui.MessageBox(net::Gbk("没有获任何数据!"), ui::kMbWarning, ProgramTitle());
    }
    ListWrites write(ctx, load);
    if (fetched.failed) write.CaptionOfShownList();
    write.EnableSearchButton();
    write.HideLoadingPanel();
    write.Done();
    return;
  }
  ListWrites write(ctx, load);
  write.List(page);
  write.HideLoadingPanel();
  write.EnableSearchButton();
  write.Done();
}

void SelectLabel(const app::Context& ctx, const CatalogLabel& label) {
  ui::WindowLayer& ui = ctx.ui;
  // A ranking has one page; the other lists start on page 1.
  ListLoad load = BeginListLoad(
      ctx, label.caption,
      ctx.settings.siteBase + label.path + (label.loader == Loader::Ranking ? "" : "1"));
  ui.SetVisible(kMainWindow, LoadingPanel(), true);
  ctx.state.currentPage.Set(1);
  ui.SetText(kMainWindow, ListGroup(), label.caption);
  ui.SetTextColour(kMainWindow, label.control, kRed);
  for (const CatalogLabel& other : CatalogLabels()) {
    if (other.control != label.control) ui.SetTextColour(kMainWindow, other.control, kBlack);
  }
  ctx.state.currentListUrl.Set(ctx.settings.siteBase + label.path);
  // A search this click overtakes no longer holds the search button.
  ui.SetDisabled(kMainWindow, SearchButton(), false);
  if (label.loader == Loader::Ranking) {
    ui.StartWorker([ctx, load = std::move(load)] { LoadRankingPage(ctx, load); });
  } else {
    ui.StartWorker([ctx, load = std::move(load)] { LoadCatalogPage(ctx, load); });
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
