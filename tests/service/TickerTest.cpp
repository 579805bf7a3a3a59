// The tickers of both windows on the in-memory window layer's virtual clock: the lists are
// loaded from a loopback peer, then time passes millisecond by millisecond.
#include "service/Ticker.h"

#include <gtest/gtest.h>

#include "net/Fetch.h"
#include "net/RawServer.h"
#include "service/ServiceHandlers.h"
#include "service/ServiceNames.h"
#include "text/Gbk.h"
#include "ui/headless/HeadlessUser.h"
#include "ui/headless/HeadlessWindowLayer.h"

namespace zorvik::service {
namespace {

using namespace names;
using test::HttpResponse;
using test::RawServer;
using text::Gbk;

struct Frame {
  std::int64_t at = 0;
  std::string caption;
  int top = 0;
  std::string link;
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
  return os << "{" << f.at << " ms, \"" << text::GbkToUtf8(f.caption) << "\", top " << f.top << ", "
            << f.link << "}";
}

class TickerTest : public testing::Test {
 protected:
  TickerTest() {
    settings_.serviceBase = "http://127.0.0.1:9";
    Install(ctx_);
    ui_.LoadWindow(kMainWindow);
  }

  // A peer that answers the ticker reads in order: texts file, links file, and so on.
  void Serve(std::vector<std::string> bodies) {
    std::vector<test::Answer> responses;
    for (const std::string& b : bodies) responses.emplace_back(HttpResponse(b));
    server_ = std::make_unique<RawServer>(responses);
    settings_.serviceBase = server_->Base();
  }

  Frame Now(const std::string& window) {
    return {ui_.Now(), ui_.Text(window, TickerText()), ui_.Top(window, TickerText()),
            ui_.Link(window, TickerText())};
  }

  // Lets ms pass one millisecond at a time; every change of the ticker text is a frame.
  std::vector<Frame> Watch(const std::string& window, int ms) {
    std::vector<Frame> frames;
    Frame last = Now(window);
    for (int i = 0; i < ms; ++i) {
      user_.AdvanceClock(1);
      Frame now = Now(window);
      if (now.caption != last.caption || now.top != last.top || now.link != last.link) {
        frames.push_back(now);
      }
      last = now;
    }
    return frames;
  }

  // Lets time pass until another text or link is shown (at most 10 s).
  Frame NextShown(const std::string& window) {
    const Frame before = Now(window);
    for (int i = 0; i < 10000; ++i) {
      user_.AdvanceClock(1);
      Frame now = Now(window);
      if (now.caption != before.caption || now.link != before.link) return now;
    }
    return Now(window);
  }

  int Period(const std::string& window, const std::string& timer) {
    return ui_.TimerPeriod(window, timer);
  }

  core::Settings settings_ = core::Settings::Defaults();
  core::ProgramState state_;
  ui::HeadlessWindowLayer ui_{"http://service.example"};
  ui::HeadlessUser user_{ui_};
  core::Context ctx_{ui_, settings_, state_};
  std::unique_ptr<RawServer> server_;
};

TEST_F(TickerTest, MainWindowCycleOfThreeTexts) {
  Serve({"A|B|C", "http://a/|http://b/|http://c/"});
  LoadMainTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  EXPECT_EQ(Period(kMainWindow, DisplayTimer()), 100);
  const std::vector<Frame> frames = Watch(kMainWindow, 14100);

  std::vector<Frame> expected;
  std::int64_t t = 100;
  auto add = [&](const char* caption, int top, const char* link) {
    expected.push_back({t, caption, top, link});
  };
  add("A", 2, "http://a/");  // the first text at the layout's top 2...
  t += 100;
  add("A", 0, "http://a/");  // ...one step up, then it rests
  const std::pair<const char*, const char*> order[] = {
      {"A", "http://a/"}, {"B", "http://b/"}, {"C", "http://c/"}, {"A", "http://a/"}};
  for (int i = 1; i < 4; ++i) {
    t += 3000;  // the hold
    for (int top = -2; top >= -14; top -= 2) {
      t += 100;
      add(order[i - 1].first, top, order[i - 1].second);
    }
    t += 100;
    add(order[i - 1].first, 16, order[i - 1].second);  // out at -16: back below the strip
    t += 1;
    add(order[i].first, 16, order[i].second);  // the next text
    for (int top = 14; top >= 0; top -= 2) {
      t += 100;
      add(order[i].first, top, order[i].second);
    }
  }
  EXPECT_EQ(frames, expected);
}

TEST_F(TickerTest, OneTextStaysAndIsSetAgainEveryThreeSeconds) {
  Serve({"A", "http://a/"});
  LoadMainTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  EXPECT_EQ(Watch(kMainWindow, 1000), (std::vector<Frame>{{100, "A", 2, "http://a/"}}));
  ui_.SetText(kMainWindow, TickerText(), "X");
  ui_.SetLink(kMainWindow, TickerText(), "http://x/");
  EXPECT_EQ(Watch(kMainWindow, 5200), (std::vector<Frame>{{3100, "A", 2, "http://a/"}}));
  EXPECT_EQ(Period(kMainWindow, DisplayTimer()), 3000);
  EXPECT_EQ(Period(kMainWindow, WaitTimer()), 0);
}

TEST_F(TickerTest, BookWindowSlidesItsFirstTextOutAtOnce) {
  Serve({"A|B", "http://a/|http://b/"});
  ui_.LoadWindow(kBookWindow);
  LoadBookTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  const std::vector<Frame> frames = Watch(kBookWindow, 1801);
  std::vector<Frame> expected = {{100, "A", 0, "http://a/"}};
  std::int64_t t = 100;
  for (int top = -2; top >= -14; top -= 2) expected.push_back({t += 100, "A", top, "http://a/"});
  expected.push_back({t += 100, "A", 16, "http://a/"});
  expected.push_back({t += 1, "B", 16, "http://b/"});
  for (int top = 14; top >= 0; top -= 2) expected.push_back({t += 100, "B", top, "http://b/"});
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(Period(kBookWindow, WaitTimer()), 3000);  // the hold comes after the second text
  // The main window's ticker was never started.
  EXPECT_EQ(ui_.Text(kMainWindow, TickerText()), Gbk("文字广告位联系Zorvik"));
  EXPECT_EQ(Period(kMainWindow, DisplayTimer()), 0);
}

struct ListsCase {
  const char* name;
  std::string texts, links;
  std::vector<std::pair<std::string, std::string>> shown;  // caption and link, in order
};

class TickerListsTest : public TickerTest, public testing::WithParamInterface<ListsCase> {};

// Each text shown with its own link, and a click opens exactly that link.
TEST_P(TickerListsTest, ShowsEachTextWithItsLink) {
  Serve({GetParam().texts, GetParam().links});
  LoadMainTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  for (const auto& [caption, link] : GetParam().shown) {
    const Frame f = NextShown(kMainWindow);
    EXPECT_EQ(f.caption, caption) << f;
    EXPECT_EQ(f.link, link) << f;
    const size_t opened = ui_.OpenedAddresses().size();
    ASSERT_TRUE(user_.Click(kMainWindow, TickerText()));
    std::vector<std::string> now = ui_.OpenedAddresses();
    if (link.rfind("http", 0) != 0) {  // only web addresses are opened
      EXPECT_EQ(now.size(), opened);
    } else {
      ASSERT_EQ(now.size(), opened + 1);
      EXPECT_EQ(now.back(), link);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickerListsTest,
    testing::Values(
        ListsCase{"InOrderAgainAndAgain",
                  "A|B|C",
                  "http://a/|http://b/|http://c/",
                  {{"A", "http://a/"},
                   {"B", "http://b/"},
                   {"C", "http://c/"},
                   {"A", "http://a/"},
                   {"B", "http://b/"}}},
        ListsCase{"SeparatorAtEndNoEmptyThird",
                  "A|B|",
                  "http://a/|http://b/|",
                  {{"A", "http://a/"}, {"B", "http://b/"}, {"A", "http://a/"}}},
        ListsCase{"EmptyTextShownForOneCycle",
                  "A||C",
                  "http://a/|http://b/|http://c/",
                  {{"A", "http://a/"}, {"", "http://b/"}, {"C", "http://c/"}, {"A", "http://a/"}}},
        ListsCase{"FewerLinksGiveEmptyLinks",
                  "A|B|C",
                  "http://a/",
                  {{"A", "http://a/"}, {"B", ""}, {"C", ""}, {"A", "http://a/"}}},
        ListsCase{"NoLinksFile", "A|B", "", {{"A", ""}, {"B", ""}}},
        ListsCase{"OnlyWebAddressesOpen",
                  "A|B",
                  "file:///etc/passwd|https://b/",
                  {{"A", "file:///etc/passwd"}, {"B", "https://b/"}}}),
    [](const testing::TestParamInfo<ListsCase>& info) { return info.param.name; });

TEST_F(TickerTest, EmptyTextsFileChangesNothing) {
  state_.mainTicker.texts = {"X"};
  state_.mainTicker.links = {"http://x/"};
  Serve({"", "http://a/|http://b/"});
  LoadMainTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  EXPECT_EQ(state_.mainTicker.texts, std::vector<std::string>{"X"});
  EXPECT_EQ(state_.mainTicker.links, std::vector<std::string>{"http://x/"});
  EXPECT_EQ(Watch(kMainWindow, 5000), std::vector<Frame>{});
  EXPECT_EQ(ui_.Text(kMainWindow, TickerText()), Gbk("文字广告位联系Zorvik"));
  EXPECT_EQ(ui_.Link(kMainWindow, TickerText()), "http://service.example/?pagewisp");
}

// The book window's lists and index outlive the window; a shorter list starts again at its
// first text.
TEST_F(TickerTest, NextBookWindowContinuesTheIndex) {
  Serve({"A|B|C", "http://a/|http://b/|http://c/", "A|B|C", "http://a/|http://b/|http://c/", "D|E",
         "http://d/|http://e/"});
  ui_.LoadWindow(kBookWindow);
  LoadBookTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  EXPECT_EQ(NextShown(kBookWindow).caption, "A");
  EXPECT_EQ(NextShown(kBookWindow).caption, "B");
  user_.Close(kBookWindow);

  ui_.LoadWindow(kBookWindow);
  EXPECT_EQ(Now(kBookWindow).caption, Gbk("文字广告位联系Zorvik"));
  EXPECT_EQ(Period(kBookWindow, DisplayTimer()), 0);
  LoadBookTicker(ctx_);
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  const std::vector<Frame> frames = Watch(kBookWindow, 100);
  EXPECT_EQ(frames, (std::vector<Frame>{{ui_.Now(), "C", 0, "http://c/"}}));
  user_.Close(kBookWindow);

  ui_.LoadWindow(kBookWindow);
  LoadBookTicker(ctx_);  // D|E: the index 3 lies past its end
  ui_.WaitForWorkers();  // read off the window thread, applied on it
  EXPECT_EQ(NextShown(kBookWindow).caption, "D");
  EXPECT_EQ(NextShown(kBookWindow).caption, "E");
  EXPECT_EQ(state_.bookTicker.next, 2);
}

}  // namespace
}  // namespace zorvik::service
