/*
 * Measures a list's row height from where the list places items 0 and 1, builds a stripe image
 * twice that tall and writes it to the shared stripe file. It then sends the list a background
 * image record that names that file. The record and the file's path must both live until the last
 * message is sent.
 */
#include "look/StripeListView.h"

#include <optional>
#include <string>

#include "look/StripeBitmap.h"
#include "look/StripeFile.h"
#include "ui/ListViewMessages.h"

namespace zorvik::look {
namespace {

std::int32_t ItemTop(ui::WindowLayer& ui, std::string_view window, std::string_view control,
                     ui::ListPoint& point, int item) {
  ui.SendMessage(window, control, ui::kLvmGetItemPosition, static_cast<std::uintptr_t>(item),
                 reinterpret_cast<std::intptr_t>(&point));
  return point.y;
}

}  // namespace

int ListRowHeight(ui::WindowLayer& ui, std::string_view window, std::string_view control) {
  ui::ListPoint point;  // (0, 0): a list that reports nothing leaves it so
  // Both calls share one point, so if the list writes nothing for item 1, the second y repeats the
  // first and the height comes out 0. Items at y 0 and 17 give 17.
  const std::int32_t y0 = ItemTop(ui, window, control, point, 0);
  const std::int32_t y1 = ItemTop(ui, window, control, point, 1);
  return static_cast<int>(y1 - y0);
}

void StripeListView(ui::WindowLayer& ui, std::string_view window, std::string_view control,
                    bool tile, bool show, ui::Colour firstColour, bool coloursGiven,
                    ui::Colour secondColour) {
  ui::ListBackgroundImage record;
  // Without given colours the stripes are black over white; a height of 0 or less gives an empty
  // image.
  const std::string image =
      StripeBitmap(ListRowHeight(ui, window, control), coloursGiven ? firstColour : kCanvasPen,
                   coloursGiven ? secondColour : kCanvasBackground);
  std::optional<std::string> path;
  if (show) {
    // The rows get no text background, so the stripe image shows through them.
    ui.SendMessage(window, control, ui::kLvmSetTextBkColor, 0, ui::kClrNone);
    path = WriteStripeFile(image);
    if (path) {
      record.flags = ui::kLvbkifSourceUrl | (tile ? ui::kLvbkifStyleTile : 0);
      // record.image points into path, which stays alive until the message below is sent.
      record.image = path->c_str();
    }
  }
  // When show is false or the write failed, the record goes as constructed, and that is how the
  // image is taken away.
  ui.SendMessage(window, control, ui::kLvmSetBkImageA, 0, reinterpret_cast<std::intptr_t>(&record));
}

}  // namespace zorvik::look
