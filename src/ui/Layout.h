#pragma once
// Window layouts as data: every window and control exactly as the layout tables give them.
// Names and texts are GBK (built from UTF-8 source text through text::Gbk).

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ui {

enum class ControlKind {
  GroupBox,
  Label,
  TransparentLabel,
  Button,
  EditBox,
  PasswordBox,  // an edit box that shows "*" for every character
  MultiLineEditBox,
  PictureBox,
  Canvas,
  LinkBox,      // hyperlink box: shows its caption, a click opens its link
  Timer,        // invisible at run time
  ListView,     // report style
  BrowserBox,   // embedded web browser
  ProgressBar,  // how far a long task has come
};

enum class Align { Left, Centre, Right };

// The decorations the layouts were drawn for around a window's client area: a resizable border
// (8 px each side, a 32 px caption) and a fixed one (3 px, a 25 px caption). Layout arithmetic
// that counts from a window's outer size takes these, whatever frame a window manager draws,
// so that controls keep their place inside the client area under every manager.
struct FrameSize {
  int width = 0;
  int height = 0;
};
inline constexpr FrameSize kNominalResizableFrame{16, 40};
inline constexpr FrameSize kNominalFixedFrame{6, 28};

struct ColumnLayout {
  std::string title;
  int width = 0;
  Align align = Align::Left;
};

struct ControlLayout {
  std::string name;
  ControlKind kind = ControlKind::Label;
  std::string parent;  // empty: the window
  int left = 0, top = 0, width = 0, height = 0;
  std::string text;  // caption or initial text
  bool hidden = false;
  bool hand = false;                  // hand cursor over it
  std::string link;                   // a link box's initial address (may name "{ServiceBase}")
  std::vector<ColumnLayout> columns;  // a list view's columns
  bool singleSelection = true;
  std::string picture;  // a picture box's built-in picture, by name (empty: none)
};

struct MenuLayout {
  std::string name;                // the top-level entry, never shown as a menu bar
  std::vector<std::string> items;  // captions in order
};

struct WindowLayout {
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;
  std::string caption;
  bool resizable = false;
  bool hidden = false;                  // not visible (a drawing window)
  std::vector<ControlLayout> controls;  // in creation order; parents before children
  std::vector<MenuLayout> menus;
};

// Built-in pictures that ControlLayout::picture names; the Qt backend draws them.
inline constexpr char kPictureClosedBook[] = "closed-book";    // 30x30, a closed book
inline constexpr char kPictureSearchFrame[] = "search-frame";  // 282x29, a rounded field frame
// A grey panel with a dark border, one pixel narrower than its box (170x50 in a 171x50 box).
inline constexpr char kPictureLoadingPanel[] = "loading-panel";
// 16x13, 24-bit: two pure red chevrons with light-red edge pixels on grey (212,208,200).
inline constexpr char kPictureChevronsLeft[] = "chevrons-left";    // side panel hidden
inline constexpr char kPictureChevronsRight[] = "chevrons-right";  // side panel shown

// A link box's initial address may start with this field; the backends put the settings'
// service base in its place when they create the control (see ResolveLink).
inline constexpr char kServiceBaseField[] = "{ServiceBase}";

// The link with every kServiceBaseField replaced by serviceBase.
std::string ResolveLink(std::string_view link, std::string_view serviceBase);

// The layout of a window by name ("MainWindow", "BookWindow", "BookshelfWindow",
// "HistoryWindow", "StripeCanvasWindow"); nullptr for an unknown name.
const WindowLayout* FindLayout(std::string_view window);

// Every window layout, in the order above.
const std::vector<WindowLayout>& AllLayouts();

}  // namespace zorvik::ui
