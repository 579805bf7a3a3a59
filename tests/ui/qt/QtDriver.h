#pragma once
// The contract suite's driver for the Qt backend: real widgets under the offscreen platform,
// real mouse and key events, message boxes and menus answered as a user would answer them.

#include <QAccessible>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../WindowLayerDriver.h"
#include "ui/qt/QtWindowLayer.h"

class QMenu;
class QMessageBox;

namespace zorvik::ui::testing {

inline constexpr char kQtServiceBase[] = "http://127.0.0.1:18632";

// The one application of the test process, made on first use and kept to the end.
void EnsureQtApplication();

// Runs the event loop until done() or the time is up (false); a page load needs many quick
// turns.
bool Spin(const std::function<bool()>& done, int ms = 20000);

class QtDriver final : public WindowLayerDriver {
 public:
  QtDriver();
  ~QtDriver() override;

  qt::QtWindowLayer& Qt() { return *layer_; }
  WindowLayer& Layer() override { return *layer_; }
  std::string ServiceBase() override { return kQtServiceBase; }
  void Click(std::string_view window, std::string_view button) override;
  void PressEnter(std::string_view window, std::string_view edit) override;
  void TypeText(std::string_view window, std::string_view edit, std::string_view utf8) override;
  Point PointInRow(std::string_view window, std::string_view list, int row) override;
  void PostClick(std::string_view window, std::string_view button) override;
  void AnswerNextMessageBox(int button) override { answers_.push_back(button); }
  std::vector<ShownMessageBox> MessageBoxes() override { return shown_; }
  void ChooseNextMenuItem(int index) override { menuChoices_.push_back(index); }
  void AdvanceTime(int ms) override;
  bool ExactTime() const override { return false; }
  void HandlePendingEvents() override;
  void WaitForWorkers() override;

  // The message boxes seen so far, as widgets (for their icon, modality and the role that
  // assistive technology reads).
  struct SeenBox {
    ShownMessageBox shown;
    Qt::WindowModality modality;
    QAccessible::Role role;
  };
  const std::vector<SeenBox>& SeenBoxes() const { return seen_; }

 private:
  void AnswerWhatIsShown();
  void Answer(QMessageBox& box);
  void Answer(QMenu& menu);

  std::unique_ptr<qt::QtWindowLayer> layer_;
  QTimer poll_;
  std::deque<int> answers_, menuChoices_;
  std::vector<ShownMessageBox> shown_;
  std::vector<SeenBox> seen_;
};

}  // namespace zorvik::ui::testing
