/* The style sheet, rule by rule, from the skin's sections; a section the skin lacks leaves
   those controls in the host's own look. Every text written is ASCII of the kit's own, with
   numbers and colours from the checked skin. */
#include "StyleSheetWriter.h"

#include <stdarg.h>

/* An output buffer of fixed capacity. Once a character does not fit, ok drops to 0 and stays
   there, and every later character is refused too. */
typedef struct {
  char* to;
  size_t capacity;
  size_t length;
  int ok;
} Sheet;

/* No terminating zero is ever written; WriteStyleSheet reports the length instead. */
static void PutChar(Sheet* s, char ch) {
  if (s->length >= s->capacity) {
    s->ok = 0;
    return;
  }
  s->to[s->length++] = ch;
}

/* Digits come out least significant first and are written back reversed. Ten places hold any
   uint32_t, since 4294967295 is the longest, and the do loop writes "0" for zero. */
static void PutNumber(Sheet* s, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) PutChar(s, digits[--n]);
}

/* 0x00BBGGRR as #rrggbb. */
static void PutColour(Sheet* s, uint32_t colour) {
  static const char kHex[] = "0123456789abcdef";
  /* The masks drop any bits above the low 24. For example, 0xFFF6EC splits into red EC, green F6
     and blue FF and is written as "#ecf6ff". */
  const uint32_t rgb[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  PutChar(s, '#');
  for (int i = 0; i < 3; ++i) {
    PutChar(s, kHex[rgb[i] >> 4]);
    PutChar(s, kHex[rgb[i] & 15]);
  }
}

/* Appends the pattern: %u a number, %c a colour, %g a top-to-bottom gradient of two colours;
   every argument is a uint32_t. */
static void Put(Sheet* s, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  for (const char* p = pattern; *p != '\0'; ++p) {
    /* A '%' at the very end of the pattern is written as itself. */
    if (*p != '%' || p[1] == '\0') {
      PutChar(s, *p);
      continue;
    }
    /* Arguments are taken in pattern order, so a caller must pass one uint32_t for each %u and %c,
       and two, top then bottom, for each %g. */
    switch (*++p) {
      case 'u':
        PutNumber(s, va_arg(args, uint32_t));
        break;
      case 'c':
        PutColour(s, va_arg(args, uint32_t));
        break;
      case 'g': {
        const uint32_t top = va_arg(args, uint32_t);
        const uint32_t bottom = va_arg(args, uint32_t);
        /* Put calls itself here, so the gradient's two colours each go through %c. */
        Put(s, "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %c, stop:1 %c)", top, bottom);
        break;
      }
      /* Any other letter after '%' is written as itself, so "%%" writes one '%'. */
      default:
        PutChar(s, *p);
        break;
    }
  }
  va_end(args);
}

static void PutButtons(Sheet* s, const ParsedSkin* skin) {
  /* Indexed by face. The loop starts at the hovered face, so the normal face's empty entry is
     never read. */
  static const char* const kStates[SKIN_BUTTON_LOOKS] = {"", ":hover", ":pressed", ":disabled"};
  const ButtonLook* normal = &skin->button.looks[SKIN_BUTTON_NORMAL];
  /* The normal rule sets every property. The state rules below change only the background and the
     border colour. */
  Put(s, "QPushButton { background: %g; border: %upx solid %c; border-radius: %upx; ", normal->top,
      normal->bottom, skin->button.borderWidth, normal->border, skin->button.radius);
  Put(s, "padding: 0px %upx; }\n", skin->button.padding);
  for (int i = SKIN_BUTTON_HOVERED; i < SKIN_BUTTON_LOOKS; ++i) {
    const ButtonLook* look = &skin->button.looks[i];
    Put(s, "QPushButton");
    /* The state text goes in as a pattern; none of these texts holds a '%'. */
    Put(s, kStates[i]);
    Put(s, " { background: %g; border-color: %c; }\n", look->top, look->bottom, look->border);
  }
}

static void PutGroupBoxes(Sheet* s, const ParsedSkin* skin) {
  Put(s,
      "QGroupBox { background-color: %c; border: %upx solid %c; border-radius: %upx; "
      "margin-top: 7px; }\n",
      skin->groupBox.background, skin->groupBox.borderWidth, skin->groupBox.border,
      skin->groupBox.radius);
  Put(s,
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; "
      "left: %upx; padding: 0px 3px; background-color: %c; }\n",
      skin->groupBox.titleInset, skin->groupBox.background);
}

static void PutEdits(Sheet* s, const ParsedSkin* skin) {
  Put(s,
      "QLineEdit, QPlainTextEdit { background-color: %c; border: %upx solid %c; "
      "border-radius: %upx; padding: 0px %upx; }\n",
      skin->edit.background, skin->edit.borderWidth, skin->edit.border, skin->edit.radius,
      skin->edit.padding);
  Put(s, "QLineEdit:focus, QPlainTextEdit:focus { border-color: %c; }\n", skin->edit.focusBorder);
  /* An edit box laid on a picture has the picture for its frame. */
  Put(s, "QLabel > QLineEdit { border: none; }\n");
}

static void PutLists(Sheet* s, const ParsedSkin* skin) {
  Put(s, "QTreeView { background-color: %c; border: %upx solid %c; }\n", skin->list.background,
      skin->list.borderWidth, skin->list.border);
  /* Each header section draws the separator colour on its right and the list's border colour along
     its bottom. */
  Put(s,
      "QHeaderView::section { background: %g; border: none; border-right: 1px solid %c; "
      "border-bottom: 1px solid %c; padding: 0px %upx; }\n",
      skin->list.headerTop, skin->list.headerBottom, skin->list.headerSeparator, skin->list.border,
      skin->list.headerPadding);
}

static void PutScrollBars(Sheet* s, const ParsedSkin* skin) {
  /* Each row holds the axis name, the bar's size property across that axis and the handle's
     minimum-size property along it. */
  static const char* const kAxes[2][3] = {{"vertical", "width", "min-height"},
                                          {"horizontal", "height", "min-width"}};
  for (int i = 0; i < 2; ++i) {
    const char* const* axis = kAxes[i];
    Put(s, "QScrollBar:");
    Put(s, axis[0]);
    Put(s, " { background: %c; margin: 0px; border: none; ", skin->scrollBar.groove);
    Put(s, axis[1]);
    Put(s, ": %upx; }\n", skin->scrollBar.thickness);
    Put(s, "QScrollBar::handle:");
    Put(s, axis[0]);
    Put(s, " { background: %c; border-radius: %upx; margin: %upx; ", skin->scrollBar.handle,
        skin->scrollBar.handleRadius, skin->scrollBar.handleMargin);
    Put(s, axis[2]);
    Put(s, ": %upx; }\n", skin->scrollBar.shortestHandle);
    Put(s, "QScrollBar::handle:");
    Put(s, axis[0]);
    Put(s, ":hover { background: %c; }\n", skin->scrollBar.handleHovered);
  }
  /* The arrow buttons get no size and the page areas no background, which leaves only the groove
     and the handle. */
  Put(s, "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n");
  Put(s, "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n");
}

static void PutMenus(Sheet* s, const ParsedSkin* skin) {
  Put(s, "QMenu { background-color: %c; border: %upx solid %c; }\n", skin->menu.background,
      skin->menu.borderWidth, skin->menu.border);
  Put(s, "QMenu::item { padding: %upx %upx; }\n", skin->menu.paddingV, skin->menu.paddingH);
  Put(s, "QMenu::item:selected { background-color: %c; color: %c; }\n", skin->menu.chosen,
      skin->menu.chosenText);
  /* Tool tips take the menu's background and border. */
  Put(s, "QToolTip { background-color: %c; border: %upx solid %c; }\n", skin->menu.background,
      skin->menu.borderWidth, skin->menu.border);
}

/* Rules go out in a fixed order, one block for each section the skin holds. The result is the
   number of characters written, or -1 when the sheet overflowed; the buffer then holds a sheet cut
   off at the capacity. */
long WriteStyleSheet(const ParsedSkin* skin, char* to, size_t capacity) {
  Sheet s = {to, capacity, 0, 1};
  if (skin->present & SKIN_HAS_GROUP_BOX) PutGroupBoxes(&s, skin);
  if (skin->present & SKIN_HAS_BUTTON) PutButtons(&s, skin);
  if (skin->present & SKIN_HAS_EDIT) PutEdits(&s, skin);
  if (skin->present & SKIN_HAS_LIST) PutLists(&s, skin);
  if (skin->present & SKIN_HAS_SCROLL_BAR) PutScrollBars(&s, skin);
  if (skin->present & SKIN_HAS_MENU) PutMenus(&s, skin);
  return s.ok ? (long)s.length : -1;
}
