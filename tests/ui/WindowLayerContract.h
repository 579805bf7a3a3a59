/*
 * A value-parameterized contract suite that every window-layer backend must pass: each
 * ContractBackend gives a name and a factory for a WindowLayerDriver. SetUp builds a fresh driver
 * for each test and TearDown waits for its workers. Tests act through the WindowLayer (ui()), and
 * use the driver only to stand in for the user, the clock and dialogs (typing, clicks, Enter, menu
 * choices, message-box answers, time) and to handle pending events. The test body is the window
 * thread, while StartWorker and RunJob run code elsewhere, so their effects show only once this
 * thread pumps events. Names are GBK, built with G.
 */
#pragma once
// The contract of the window layer, written once for every backend. A backend's test includes
// this header once and instantiates the suite with its driver:
//
//   INSTANTIATE_TEST_SUITE_P(Qt, WindowLayerContract,
//                            ::testing::Values(ContractBackend{"Qt", [] { return MakeQtDriver();
//                            }}), ContractBackendName);

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WindowLayerDriver.h"
#include "text/Gbk.h"
#include "ui/Job.h"
#include "ui/Layout.h"
#include "ui/WindowLayer.h"

namespace zorvik::ui::testing {

// The backend's name becomes the instance suffix, so it must be a valid identifier.
inline std::string ContractBackendName(const ::testing::TestParamInfo<ContractBackend>& info) {
  return info.param.name;
}

class WindowLayerContract : public ::testing::TestWithParam<ContractBackend> {
 protected:
  // A new driver for each test means no window, handler or row carries over from an earlier test.
  // The ASSERT stops the test before it uses a null driver.
  void SetUp() override {
    driver_ = GetParam().make();
    ASSERT_NE(driver_, nullptr);
  }
  // Waits for workers so that no thread outlives the locals its lambdas captured. The null check
  // covers a SetUp whose factory returned nothing.
  void TearDown() override {
    if (driver_) driver_->WaitForWorkers();
  }

  WindowLayer& ui() { return driver_->Layer(); }
  WindowLayerDriver& driver() { return *driver_; }
  static const std::string& G(const char* utf8) { return text::Gbk(utf8); }

  // Processes events on this (the window) thread until `done` or a generous time limit.
  bool PumpUntil(const std::atomic<bool>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      driver().HandlePendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done;
  }

  static constexpr const char* kMain = "MainWindow";
  static constexpr const char* kShelf = "BookshelfWindow";

  std::unique_ptr<WindowLayerDriver> driver_;
};

TEST_P(WindowLayerContract, NothingIsOpenBeforeItIsLoaded) {
  EXPECT_FALSE(ui().IsOpen(kMain));
  // An empty control name addresses the window itself, and an unopened window has no handle (0).
  EXPECT_EQ(ui().Handle(kMain, ""), 0u);
  EXPECT_EQ(ui().Handle(kMain, G("页码_")), 0u);
  // Loading an unknown name opens nothing and must not fail.
  ui().LoadWindow("NoSuchWindow");
  EXPECT_FALSE(ui().IsOpen("NoSuchWindow"));
}

// Every window opens exactly as its layout describes; read back through the layer.
TEST_P(WindowLayerContract, EveryWindowOpensAsItsLayoutDescribes) {
  // Windows are loaded one after another and stay open together.
  for (const WindowLayout& window : AllLayouts()) {
    SCOPED_TRACE(window.name);
    ui().LoadWindow(window.name);
    ASSERT_TRUE(ui().IsOpen(window.name));
    EXPECT_EQ(ui().Text(window.name, ""), window.caption);
    EXPECT_EQ(ui().Visible(window.name, ""), !window.hidden);
    EXPECT_EQ(ui().Left(window.name, ""), window.left);
    EXPECT_EQ(ui().Top(window.name, ""), window.top);
    // The layout's width and height are compared against the outer size, frame included.
    EXPECT_EQ(ui().OuterSize(window.name), (Size{window.width, window.height}));
    // Collects the window's handle and each control's; for example, MainWindow's 63 controls plus
    // the window must give 64 distinct, non-zero handles.
    std::set<std::uintptr_t> handles = {ui().Handle(window.name, "")};
    for (const ControlLayout& c : window.controls) {
      SCOPED_TRACE(text::GbkToUtf8(c.name));
      EXPECT_EQ(ui().Left(window.name, c.name), c.left);
      EXPECT_EQ(ui().Top(window.name, c.name), c.top);
      EXPECT_EQ(ui().Width(window.name, c.name), c.width);
      EXPECT_EQ(ui().Height(window.name, c.name), c.height);
      EXPECT_EQ(ui().Text(window.name, c.name), c.text);
      EXPECT_EQ(ui().Visible(window.name, c.name), !c.hidden);
      EXPECT_FALSE(ui().Disabled(window.name, c.name));
      // The layer must resolve the layout's link with the driver's service base as it loads the
      // window.
      EXPECT_EQ(ui().Link(window.name, c.name), ResolveLink(c.link, driver().ServiceBase()));
      // A freshly loaded list is empty with no selection, timers start stopped (period 0), and no
      // button starts as default.
      if (c.kind == ControlKind::ListView) {
        EXPECT_EQ(ui().RowCount(window.name, c.name), 0);
        EXPECT_EQ(ui().Selection(window.name, c.name), -1);
      }
      if (c.kind == ControlKind::Timer) {
        EXPECT_EQ(ui().TimerPeriod(window.name, c.name), 0);
      }
      if (c.kind == ControlKind::Button) {
        EXPECT_FALSE(ui().DefaultButton(window.name, c.name));
      }
      handles.insert(ui().Handle(window.name, c.name));
    }
    EXPECT_FALSE(handles.contains(0u));
    EXPECT_EQ(handles.size(), window.controls.size() + 1) << "handles are distinct";
  }
}

TEST_P(WindowLayerContract, PropertiesTakeEffectAtOnce) {
  ui().LoadWindow(kMain);
  const std::string page = G("页码_"), go = G("GO_"), timer = G("消息等待时钟");
  const std::string text = G("第 3/12 页");  // two-byte characters and blanks, as GBK

  // Each setter is read back at once, with no events handled in between.
  ui().SetText(kMain, page, text);
  EXPECT_EQ(ui().Text(kMain, page), text);
  ui().SetText(kMain, "", G("书架"));
  EXPECT_EQ(ui().Text(kMain, ""), G("书架"));
  ui().SetVisible(kMain, page, false);
  EXPECT_FALSE(ui().Visible(kMain, page));
  // 加载中_ is hidden in the layout, so this shows it.
  ui().SetVisible(kMain, G("加载中_"), true);
  EXPECT_TRUE(ui().Visible(kMain, G("加载中_")));
  ui().SetDisabled(kMain, go, true);
  EXPECT_TRUE(ui().Disabled(kMain, go));
  ui().SetDisabled(kMain, go, false);
  EXPECT_FALSE(ui().Disabled(kMain, go));
  // The colours are 255, 0x808080 and 0, each of which must read back unchanged.
  for (Colour colour : {Colour{255}, Colour{0x808080}, Colour{0}}) {
    ui().SetTextColour(kMain, G("最近更新_"), colour);
    EXPECT_EQ(ui().TextColour(kMain, G("最近更新_")), colour);
  }
  ui().SetLink(kMain, G("公告"), "http://service.test/notice?id=7");
  EXPECT_EQ(ui().Link(kMain, G("公告")), "http://service.test/notice?id=7");
  ui().SetDefaultButton(kMain, go, true);
  EXPECT_TRUE(ui().DefaultButton(kMain, go));
  ui().SetDefaultButton(kMain, go, false);
  EXPECT_FALSE(ui().DefaultButton(kMain, go));
  ui().SetTimerPeriod(kMain, timer, 250);
  EXPECT_EQ(ui().TimerPeriod(kMain, timer), 250);
  ui().SetTimerPeriod(kMain, timer, 0);
  EXPECT_EQ(ui().TimerPeriod(kMain, timer), 0);
}

TEST_P(WindowLayerContract, MoveLeavesOmittedValuesUnchanged) {
  ui().LoadWindow(kMain);
  const std::string label = G("页码_");  // 280,528 56x16
  // Only the left is given, so the top stays at the layout's 528; width and height can be left off
  // altogether.
  ui().Move(kMain, label, 300, std::nullopt);
  EXPECT_EQ(ui().Left(kMain, label), 300);
  EXPECT_EQ(ui().Top(kMain, label), 528);
  // Only the height changes, from 16 to 20; the width stays 56.
  ui().Move(kMain, label, std::nullopt, std::nullopt, std::nullopt, 20);
  EXPECT_EQ(ui().Width(kMain, label), 56);
  EXPECT_EQ(ui().Height(kMain, label), 20);
  ui().Move(kMain, label, 1, 2, 3, 4);
  EXPECT_EQ((std::vector{ui().Left(kMain, label), ui().Top(kMain, label), ui().Width(kMain, label),
                         ui().Height(kMain, label)}),
            (std::vector{1, 2, 3, 4}));
}

TEST_P(WindowLayerContract, ClientSizeLiesWithinTheWindow) {
  ui().LoadWindow("BookWindow");
  Size outer = ui().OuterSize("BookWindow");
  Size client = ui().ClientSize("BookWindow");
  EXPECT_EQ(outer, (Size{757, 586}));
  EXPECT_GT(client.width, 0);
  EXPECT_LE(client.width, outer.width);
  EXPECT_GT(client.height, 0);
  EXPECT_LE(client.height, outer.height);
  // Only the outer size is given. The client width must then grow by the same 43 pixels as the
  // outer width (800 − 757), so the frame's width stays fixed.
  ui().Move("BookWindow", "", std::nullopt, std::nullopt, 800, 600);
  EXPECT_EQ(ui().OuterSize("BookWindow"), (Size{800, 600}));
  EXPECT_EQ(ui().ClientSize("BookWindow").width - client.width, 800 - 757);
}

TEST_P(WindowLayerContract, ListViewRowsCellsAndSelection) {
  ui().LoadWindow(kMain);
  const std::string list = G("超级列表框1");
  // AppendRow returns the new row's index: 0, 1, 2 in turn.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui().AppendRow(kMain, list), i);
  EXPECT_EQ(ui().RowCount(kMain, list), 3);
  ui().SetCell(kMain, list, 1, 0, G("斗破苍穹"));
  ui().SetCell(kMain, list, 1, 4, "1024");
  EXPECT_EQ(ui().Cell(kMain, list, 1, 0), G("斗破苍穹"));
  EXPECT_EQ(ui().Cell(kMain, list, 1, 4), "1024");
  // A cell never written, a row past the end and a negative row all read as an empty string rather
  // than failing.
  EXPECT_EQ(ui().Cell(kMain, list, 1, 2), "") << "a cell never written";
  EXPECT_EQ(ui().Cell(kMain, list, 7, 0), "") << "a missing row";
  EXPECT_EQ(ui().Cell(kMain, list, -1, 0), "");

  EXPECT_EQ(ui().Selection(kMain, list), -1);
  ui().SelectRow(kMain, list, 1);
  EXPECT_EQ(ui().Selection(kMain, list), 1);
  ui().SelectRow(kMain, list, -1);
  EXPECT_EQ(ui().Selection(kMain, list), 1) << "a negative row is ignored";
  ui().SelectRow(kMain, list, 2);
  EXPECT_EQ(ui().Selection(kMain, list), 2) << "one selected row at a time";

  // Clearing also drops the selection, and numbering starts again from 0.
  ui().ClearRows(kMain, list);
  EXPECT_EQ(ui().RowCount(kMain, list), 0);
  EXPECT_EQ(ui().Selection(kMain, list), -1);
  EXPECT_EQ(ui().AppendRow(kMain, list), 0);
}

// The right button selects the row under the pointer itself, without a synthetic left click;
// below the last row, or on the header, nothing is selected any more.
TEST_P(WindowLayerContract, SelectRowAtTakesTheRowUnderThePoint) {
  ui().LoadWindow(kShelf);
  const std::string list = G("超级列表框1");
  // Each new row gets text in its first column, using the index AppendRow returned.
  for (int i = 0; i < 3; ++i) ui().SetCell(kShelf, list, ui().AppendRow(kShelf, list), 0, "x");
  for (int row : {2, 0, 1}) {
    // Row positions depend on the backend, so the driver supplies a point inside each row. The
    // order 2, 0, 1 shows that the selection follows the point, not the order of calls.
    EXPECT_EQ(ui().SelectRowAt(kShelf, list, driver().PointInRow(kShelf, list, row)), row);
    EXPECT_EQ(ui().Selection(kShelf, list), row);
  }
  // Twenty pixels in from the left, 30 above the list's bottom edge: for the shelf's
  // 376-pixel-high list, that is far below three rows.
  const Point below{20, ui().Height(kShelf, list) - 30};
  EXPECT_EQ(ui().SelectRowAt(kShelf, list, below), -1);
  EXPECT_EQ(ui().Selection(kShelf, list), -1) << "below the last row the selection is cleared";
  ui().SelectRow(kShelf, list, 1);
  EXPECT_EQ(ui().SelectRowAt(kShelf, list, Point{20, 2}), -1) << "the header holds no row";
  EXPECT_EQ(ui().Selection(kShelf, list), -1);
}

// Text that is sent exactly as typed must have a GBK form: a character GBK lacks would go out
// as "?".
TEST_P(WindowLayerContract, TextFitsGbkTellsWhetherTypedTextHasAGbkForm) {
  ui().LoadWindow(kMain);
  struct Case {
    const char* typed;  // UTF-8
    bool fits;
  } cases[] = {{"demo", true}, {"书虫", true},         {"a?b&c%", true},
               {"", true},     {"a\U0001F600", false}, {"书\U00020000", false}};
  for (const char* edit : {"用户名_", "密码_"}) {
    for (const Case& c : cases) {
      // TypeText fills the box as a user would, with UTF-8 input. The text is then compared in GBK
      // only where it fits, since a character without a GBK form has no expected bytes.
      driver().TypeText(kMain, G(edit), c.typed);
      EXPECT_EQ(ui().TextFitsGbk(kMain, G(edit)), c.fits) << edit << " " << c.typed;
      if (c.fits) {
        EXPECT_EQ(ui().Text(kMain, G(edit)), text::Utf8ToGbk(c.typed)) << c.typed;
      }
    }
  }
}

TEST_P(WindowLayerContract, AppendTextExtendsTheEditBox) {
  ui().LoadWindow("BookWindow");
  const std::string intro = G("小说内容_");
  // Appends to the layout's starting text; "<br/>" is kept as plain text.
  ui().AppendText("BookWindow", intro, G("少年萧炎<br/>"));
  EXPECT_EQ(ui().Text("BookWindow", intro), G("【内容介绍】\r\n\r\n    少年萧炎<br/>"));
}

TEST_P(WindowLayerContract, LoadingAnOpenWindowCreatesNothingAgain) {
  int created = 0;
  // A handler can be registered before its window exists; it runs once the window's controls are
  // built.
  ui().On(kMain, "", EventKind::Created, [&](const Event& e) {
    EXPECT_EQ(e.kind, EventKind::Created);
    EXPECT_EQ(e.window, kMain);
    EXPECT_TRUE(ui().IsOpen(kMain)) << "the controls exist when Created runs";
    ++created;
  });
  ui().LoadWindow(kMain);
  ASSERT_EQ(created, 1);
  const std::uintptr_t handle = ui().Handle(kMain, G("超级列表框1"));
  ui().SetText(kMain, G("页码_"), "2/9");
  ui().AppendRow(kMain, G("超级列表框1"));

  // A second load of an open window keeps its controls, handles, texts and rows.
  ui().LoadWindow(kMain);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(ui().IsOpen(kMain));
  EXPECT_EQ(ui().Handle(kMain, G("超级列表框1")), handle);
  EXPECT_EQ(ui().Text(kMain, G("页码_")), "2/9");
  EXPECT_EQ(ui().RowCount(kMain, G("超级列表框1")), 1);
}

TEST_P(WindowLayerContract, DestroyWindowWaitsForTheRunningHandler) {
  int willBeDestroyed = 0, created = 0;
  bool openInsideHandler = false;
  ui().On(kShelf, "", EventKind::Created, [&](const Event&) { ++created; });
  ui().On(kShelf, "", EventKind::WillBeDestroyed, [&](const Event&) { ++willBeDestroyed; });
  // DestroyWindow is called from inside a handler; the window must still be open when the handler
  // returns, and closes only afterwards.
  ui().On(kShelf, G("菜单"), EventKind::MenuItem, [&](const Event&) {
    ui().DestroyWindow(kShelf);
    openInsideHandler = ui().IsOpen(kShelf);
  });
  ui().LoadWindow(kShelf);
  // Scripts the next popup so that it chooses item 0 without user input.
  driver().ChooseNextMenuItem(0);
  EXPECT_EQ(ui().PopupMenu(kShelf, G("菜单"), Point{100, 100}), 0);
  // Handling events here lets the destruction requested inside the handler take place.
  driver().HandlePendingEvents();

  EXPECT_TRUE(openInsideHandler);
  EXPECT_FALSE(ui().IsOpen(kShelf));
  EXPECT_EQ(willBeDestroyed, 1);
  EXPECT_EQ(ui().Handle(kShelf, G("超级列表框1")), 0u);

  ui().LoadWindow(kShelf);
  EXPECT_EQ(created, 2) << "a closed window is created anew";
  EXPECT_EQ(ui().RowCount(kShelf, G("超级列表框1")), 0);
}

TEST_P(WindowLayerContract, PopupMenuRunsTheChosenItem) {
  std::vector<Event> chosen;
  ui().On("BookWindow", G("菜单"), EventKind::MenuItem,
          [&](const Event& e) { chosen.push_back(e); });
  ui().LoadWindow("BookWindow");

  // Index 2 is the third item of BookWindow's menu, 下一章, which the event's text must carry.
  driver().ChooseNextMenuItem(2);
  EXPECT_EQ(ui().PopupMenu("BookWindow", G("菜单"), Point{300, 200}), 2);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].control, G("菜单"));
  EXPECT_EQ(chosen[0].index, 2);
  EXPECT_EQ(chosen[0].text, G("下一章"));

  driver().ChooseNextMenuItem(-1);
  // -1 scripts a dismissed menu; the popup then returns -1 and no MenuItem event follows.
  EXPECT_EQ(ui().PopupMenu("BookWindow", G("菜单")), -1);
  EXPECT_EQ(chosen.size(), 1u) << "a dismissed menu runs nothing";
}

TEST_P(WindowLayerContract, FocusMovesWithLostFocusBeforeGotFocus) {
  ui().LoadWindow(kMain);
  std::vector<std::string> seen;
  for (const char* edit : {"编辑框1", "编辑框2"}) {
    ui().On(kMain, G(edit), EventKind::GotFocus,
            [&](const Event& e) { seen.push_back("got " + e.control); });
    ui().On(kMain, G(edit), EventKind::LostFocus,
            [&](const Event& e) { seen.push_back("lost " + e.control); });
  }
  // The three focus events are delivered only once events are handled, and in the order got 1,
  // lost 1, got 2. An event's control is the GBK name, hence "got " + G(...).
  ui().Focus(kMain, G("编辑框1"));
  ui().Focus(kMain, G("编辑框2"));
  driver().HandlePendingEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"got " + G("编辑框1"), "lost " + G("编辑框1"),
                                            "got " + G("编辑框2")}));
}

// The page box's focus makes GO_ the default button; Enter in the box then presses it.
TEST_P(WindowLayerContract, EnterPressesTheDefaultButtonOfTheFocusedEditBox) {
  ui().LoadWindow(kMain);
  const std::string box = G("编辑框2"), go = G("GO_");
  int pressed = 0;
  // The focus handlers make GO_ the default button while the page box has the focus, and clear it
  // again when the focus leaves.
  ui().On(kMain, box, EventKind::GotFocus,
          [&](const Event&) { ui().SetDefaultButton(kMain, go, true); });
  ui().On(kMain, box, EventKind::LostFocus,
          [&](const Event&) { ui().SetDefaultButton(kMain, go, false); });
  ui().On(kMain, go, EventKind::Clicked, [&](const Event&) { ++pressed; });

  ui().Focus(kMain, box);
  driver().HandlePendingEvents();
  EXPECT_TRUE(ui().DefaultButton(kMain, go));
  driver().PressEnter(kMain, box);
  EXPECT_EQ(pressed, 1);

  ui().SetDisabled(kMain, go, true);
  driver().PressEnter(kMain, box);
  EXPECT_EQ(pressed, 1) << "a disabled default button is not pressed";
  // GO_ is enabled again, so the last check depends only on the focus having moved.
  ui().SetDisabled(kMain, go, false);

  ui().Focus(kMain, G("用户名_"));
  driver().HandlePendingEvents();
  EXPECT_FALSE(ui().DefaultButton(kMain, go));
  driver().PressEnter(kMain, G("用户名_"));
  EXPECT_EQ(pressed, 1) << "Enter elsewhere presses nothing once the box lost the focus";
}

TEST_P(WindowLayerContract, MessageBoxesAreAnsweredAndRecorded) {
  const std::string text = G("现在不能对页数进行操作,请搜索书籍后重试!");
  // Each AnswerNextMessageBox scripts the value returned by the next box, so no dialog waits for a
  // person.
  driver().AnswerNextMessageBox(1);
  EXPECT_EQ(ui().MessageBox(text, kMbWarning), 1);
  driver().AnswerNextMessageBox(1);
  EXPECT_EQ(ui().MessageBox(G("取特定目录提供的参数错误"), kMbInformation, G("信息")), 1);

  std::atomic<bool> done{false};
  std::atomic<int> fromWorker{0};
  driver().AnswerNextMessageBox(1);
  // The worker's box waits for an answer while this thread keeps handling events through
  // PumpUntil.
  ui().StartWorker([&] {
    fromWorker = ui().MessageBox(G("读取失败!"));
    done = true;
  });
  ASSERT_TRUE(PumpUntil(done)) << "a box from a worker blocks no window";
  EXPECT_EQ(fromWorker, 1);

  // The record shows the defaults: kMbOk when no type is given, and the title G("信息：") when none
  // is given.
  EXPECT_EQ(driver().MessageBoxes(), (std::vector<ShownMessageBox>{
                                         {text, kMbWarning, G("信息：")},
                                         {G("取特定目录提供的参数错误"), kMbInformation, G("信息")},
                                         {G("读取失败!"), kMbOk, G("信息：")}}));
}

// A job computes on a thread of its own and touches no control; its apply step runs on the
// window thread, once, with the job's value, when that thread handles events.
TEST_P(WindowLayerContract, AJobsResultIsAppliedOnTheWindowThread) {
  ui().LoadWindow(kMain);
  const std::string page = G("页码_");
  std::thread::id jobThread, applyThread;
  int applied = 0;
  // RunJob computes on its own thread and passes the value to the apply step on the window thread.
  RunJob(
      ui(),
      [&] {
        jobThread = std::this_thread::get_id();
        return std::string("7/20");
      },
      [&](const std::string& text) {
        applyThread = std::this_thread::get_id();
        ++applied;
        ui().SetText(kMain, page, text);
      });
  // The expectations below need this call to have also run the queued apply step on this thread.
  driver().WaitForWorkers();
  EXPECT_NE(jobThread, std::this_thread::get_id()) << "a job is a thread of its own";
  EXPECT_EQ(applyThread, std::this_thread::get_id())
      << "its result is applied on the window thread";
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(ui().Text(kMain, page), "7/20");
}

// An apply step never runs inside a handler: the job started by a handler may end while the
// handler still runs, and its result waits until the window thread handles events again.
TEST_P(WindowLayerContract, AnApplyStepWaitsForTheRunningHandler) {
  ui().LoadWindow(kMain);
  std::atomic<bool> computed{false};
  int applied = 0, appliedInsideHandler = -1;
  // Click runs this handler before it returns. The initial -1 tells whether the handler never ran.
  ui().On(kMain, G("GO_"), EventKind::Clicked, [&](const Event&) {
    RunJob(
        ui(),
        [&] {
          computed = true;
          return 1;
        },
        [&](int n) { applied += n; });
    while (!computed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the job has long returned
    appliedInsideHandler = applied;
  });
  driver().Click(kMain, G("GO_"));
  EXPECT_EQ(appliedInsideHandler, 0);
  driver().WaitForWorkers();
  EXPECT_EQ(applied, 1);
}

TEST_P(WindowLayerContract, APreparedBrowserBoxShowsNothingUntilItNavigates) {
  ui().LoadWindow("BookWindow");
  const std::string box = G("超文本浏览框1");
  std::atomic<bool> done{false};
  // PrepareBrowser is called from a worker, so the window thread is pumped until the call has
  // returned.
  ui().StartWorker([&] {
    ui().PrepareBrowser("BookWindow", box);  // from the book's worker, as the reader does
    done = true;
  });
  ASSERT_TRUE(PumpUntil(done));
  driver().HandlePendingEvents();
  EXPECT_EQ(ui().BrowserAddress("BookWindow", box), "");
  // A control that is not a browser box and an unknown window must both be ignored without
  // failing; there is nothing to check afterwards.
  ui().PrepareBrowser("BookWindow", G("分组框1"));  // no browser box: nothing happens
  ui().PrepareBrowser("NoSuchWindow", box);
  driver().HandlePendingEvents();
}

TEST_P(WindowLayerContract, ConcurrentWorkersEachGetTheirOwnRows) {
  ui().LoadWindow(kMain);
  const std::string list = G("超级列表框1");
  constexpr int kWorkers = 4, kRowsEach = 25;
  std::atomic<int> finished{0};
  std::atomic<bool> done{false};
  for (int w = 0; w < kWorkers; ++w) {
    ui().StartWorker([&, w] {
      for (int i = 0; i < kRowsEach; ++i) {
        // Each worker writes into the row index that its own AppendRow returned. If two appends
        // gave the same index, a cell would be overwritten and fewer than 100 distinct values
        // would remain.
        int row = ui().AppendRow(kMain, list);
        // The values are distinct across workers: for example, worker 2's sixth row holds "2005".
        ui().SetCell(kMain, list, row, 0, std::to_string(w * 1000 + i));
      }
      if (++finished == kWorkers) done = true;
    });
  }
  ASSERT_TRUE(PumpUntil(done));
  driver().WaitForWorkers();
  ASSERT_EQ(ui().RowCount(kMain, list), kWorkers * kRowsEach);
  std::set<std::string> cells;
  for (int r = 0; r < kWorkers * kRowsEach; ++r) cells.insert(ui().Cell(kMain, list, r, 0));
  EXPECT_EQ(cells.size(), static_cast<std::size_t>(kWorkers * kRowsEach));
}

TEST_P(WindowLayerContract, TimersTickOnTheWindowThreadUntilStopped) {
  ui().LoadWindow(kMain);
  const std::string timer = G("消息滑动时钟");
  std::atomic<int> ticks{0};
  std::thread::id tickThread;
  ui().On(kMain, timer, EventKind::Timer, [&](const Event& e) {
    EXPECT_EQ(e.control, timer);
    tickThread = std::this_thread::get_id();
    ++ticks;
  });
  driver().AdvanceTime(120);
  EXPECT_EQ(ticks, 0) << "a stopped timer";

  ui().SetTimerPeriod(kMain, timer, 50);
  // With a 50 ms period, 175 ms gives ticks at 50, 100 and 150, which is 3 on an exact clock. A
  // real clock only promises at least one.
  driver().AdvanceTime(175);
  if (driver().ExactTime()) {
    EXPECT_EQ(ticks, 3);
  } else {
    EXPECT_GE(ticks, 1);
  }
  // Ticks arrive on this thread, the same one that advances time.
  EXPECT_EQ(tickThread, std::this_thread::get_id());

  ui().SetTimerPeriod(kMain, timer, 0);
  const int stoppedAt = ticks;
  driver().AdvanceTime(150);
  EXPECT_EQ(ticks, stoppedAt);
}

// The period rules, where time can be stepped exactly.
TEST_P(WindowLayerContract, TimerPeriodRules) {
  if (!driver().ExactTime()) GTEST_SKIP() << "needs an exact clock";
  struct Step {
    int setPeriod;  // -1: leave it
    int advance;
    int ticksAfter;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // For example, with "a different period restarts the interval": 60 ms pass under a period of
  // 100; setting 50 restarts the count, so 40 more give no tick and 10 more reach 50, giving one
  // tick. Setting the same 100 again does not restart it, so the tick comes at 100 in all.
  const std::vector<Case> cases = {
      {"ticks once per period", {{100, 99, 0}, {-1, 1, 1}, {-1, 200, 3}}},
      {"the same period changes nothing", {{100, 60, 0}, {100, 40, 1}}},
      {"a different period restarts the interval", {{100, 60, 0}, {50, 40, 0}, {-1, 10, 1}}},
      {"zero stops it", {{100, 150, 1}, {0, 500, 1}}},
  };
  ui().LoadWindow(kMain);
  const std::string timer = G("消息显示时钟");
  int ticks = 0;
  ui().On(kMain, timer, EventKind::Timer, [&](const Event&) { ++ticks; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a stopped timer and a zero count, so no interval carries over from the
    // case before.
    ui().SetTimerPeriod(kMain, timer, 0);
    ticks = 0;
    for (const Step& step : c.steps) {
      // A setPeriod of -1 leaves the period as it is and only advances time.
      if (step.setPeriod >= 0) ui().SetTimerPeriod(kMain, timer, step.setPeriod);
      driver().AdvanceTime(step.advance);
      EXPECT_EQ(ticks, step.ticksAfter);
    }
  }
}

}  // namespace zorvik::ui::testing
