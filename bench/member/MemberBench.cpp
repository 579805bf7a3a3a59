// What the member waits for, end to end through the handlers, beside the bare fetches of the
// same requests with the same routine, measured in turns within one run:
//   login: the click on 登陆_ until the member panel's labels are filled, against the login
//          POST and the member page fetched twice;
//   shelf: the bookshelf window's creation until its 50 rows are written, against the shelf
//          page's fetch.
// The counters give both times, the budget (1.1 x the bare fetches + 2 ms) and whether the
// handler path kept to it. The demo site runs in-process on loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "Catalogue.h"
#include "DemoSite.h"
#include "member/MemberHandlers.h"
#include "member/MemberNames.h"
#include "member/MemberParsers.h"
#include "net/Fetch.h"
#include "text/Gbk.h"
#include "text/Text.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace {

using namespace zorvik;
using namespace zorvik::member::names;
using Clock = std::chrono::steady_clock;

struct Reader {
  demo::DemoSite site;
  core::Settings settings;
  core::ProgramState state;
  std::unique_ptr<ui::HeadlessWindowLayer> ui;
  std::unique_ptr<ui::HeadlessUser> user;  // plays the user
  std::unique_ptr<core::Context> ctx;

  Reader() {
    auto dir = std::filesystem::temp_directory_path() /
               ("zorvik-member-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    net::SetCookieFile((dir / "cookies.txt").string());
    if (!site.Start()) throw std::runtime_error(site.Error());
    settings = core::Settings::Defaults();
    settings.siteBase = site.SiteBase();
    settings.serviceBase = site.ServiceBase();
    ui = std::make_unique<ui::HeadlessWindowLayer>(settings.serviceBase);
    user = std::make_unique<ui::HeadlessUser>(*ui);
    ctx = std::make_unique<core::Context>(core::Context{*ui, settings, state});
    member::Install(*ctx);
    ui->LoadWindow(kMainWindow);
  }
};

Reader& Shared() {
  static Reader reader;
  return reader;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Report(benchmark::State& state, double bare, double handlers) {
  const double n = static_cast<double>(state.iterations());
  const double bareMs = bare / n * 1e3, handlersMs = handlers / n * 1e3;
  state.counters["bare_ms"] = bareMs;
  state.counters["handlers_ms"] = handlersMs;
  state.counters["budget_ms"] = 1.1 * bareMs + 2.0;
  state.counters["within"] = handlersMs <= 1.1 * bareMs + 2.0 ? 1 : 0;
}

// The user's name and password typed in, and no login left from the turn before.
void ReadyToLogIn(Reader& r) {
  net::ForgetCookies(text::UrlHost(r.settings.siteBase));
  r.ui->SetText(kMainWindow, UserNameBox(), "demo");
  r.ui->SetText(kMainWindow, PasswordBox(), "demo1234");
}

void BM_LoginToPanelFilled(benchmark::State& state) {
  Reader& r = Shared();
  const std::string login = r.settings.siteBase + kLoginPath;
  const std::string memberPage = r.settings.siteBase + kMemberPath;
  const std::string body = member::LoginFormBody("demo", "demo1234");
  double bare = 0, handlers = 0;
  for (auto _ : state) {
    ReadyToLogIn(r);
    const auto t0 = Clock::now();
    net::FetchPage(login, "POST", {}, {}, body);
    net::FetchPage(memberPage);
    net::FetchPage(memberPage);
    const auto t1 = Clock::now();
    ReadyToLogIn(r);
    const auto t2 = Clock::now();
    r.user->Click(kMainWindow, LoginButton());
    const auto t3 = Clock::now();
    if (r.ui->Text(kMainWindow, PointsLabel()) != "1280") state.SkipWithError("panel not filled");
    r.user->Click(kMainWindow, LogoutLabel());
    bare += Seconds(t1 - t0);
    handlers += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t3 - t2));
  }
  Report(state, bare, handlers);
}

// Logged in, with a full shelf of 50 books.
void FillShelf(Reader& r) {
  ReadyToLogIn(r);
  r.user->Click(kMainWindow, LoginButton());
  for (const auto& b : r.site.Books().Books()) {
    if (member::ParseShelfPage(net::FetchPage(r.settings.siteBase + kShelfPath)).rows.size() >= 50)
      break;
    net::FetchPage(r.settings.siteBase + "/User/BS" + std::to_string(b.id) + ".aspx");
  }
}

void BM_ShelfOpenedToRowsShown(benchmark::State& state) {
  Reader& r = Shared();
  FillShelf(r);
  const std::string shelf = r.settings.siteBase + kShelfPath;
  double bare = 0, handlers = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    net::FetchPage(shelf);
    const auto t1 = Clock::now();
    r.ui->LoadWindow(kShelfWindow);
    r.ui->WaitForWorkers();
    const auto t2 = Clock::now();
    if (r.ui->RowCount(kShelfWindow, ShelfList()) != 50) state.SkipWithError("rows missing");
    r.ui->DestroyWindow(kShelfWindow);
    bare += Seconds(t1 - t0);
    handlers += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  Report(state, bare, handlers);
}

// The share of the shelf's time that is taking the page apart (50 rows).
void BM_ParseShelfPage(benchmark::State& state) {
  Reader& r = Shared();
  FillShelf(r);
  const std::string page = net::FetchPage(r.settings.siteBase + kShelfPath);
  for (auto _ : state) benchmark::DoNotOptimize(member::ParseShelfPage(page));
  state.counters["rows"] = static_cast<double>(member::ParseShelfPage(page).rows.size());
}

BENCHMARK(BM_LoginToPanelFilled)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ShelfOpenedToRowsShown)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ParseShelfPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
