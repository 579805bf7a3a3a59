/*
 * Turns the window's client and outer sizes and a few control sizes into sixteen moves. The
 * reader, info group and browser fill what the side panel leaves, the ticker strip and side panel
 * sit just right of the reader, and the navigation labels and panel switch share one row near the
 * bottom.
 */
#include "reader/ReaderLayout.h"

#include "reader/BookWindowNames.h"

namespace zorvik::reader {

using namespace names;

std::vector<ControlMove> LayoutBookWindow(const LayoutInput& in) {
  // The side panel takes 245 pixels beside the reader; pushed out, only a 16-pixel margin stays.
  const int margin = in.panelHidden ? 16 : 245;
  const int readerWidth = in.clientWidth - margin;
  const int readerHeight = in.clientHeight - 17;
  // The side controls start 19 pixels past the reader's width, so hiding the panel moves them left
  // as the reader widens.
  const int sideLeft = readerWidth + 19;
  const int sideHeight = in.clientHeight - 57;
  const int navTop = in.outerHeight - 73;
  // Halves kept exact: each is computed twice as large, then halved, dropping the fraction.
  const int previousLeft = (in.backLeft - in.previousWidth - 32) / 2;
  // Centres the back label in the reader width less 32: a width of 800 and a label of 60 give (800
  // − 60 − 32) / 2 = 354.
  const int backLeft = (readerWidth - in.backWidth - 32) / 2;
  const int nextLeft =
      (2 * readerWidth - 2 * (previousLeft + in.previousWidth) - in.backWidth - 32) / 2;
  // A field left as keep stays as it is on the control.
  constexpr std::nullopt_t keep = std::nullopt;
  return {
      {ReaderGroup(), keep, keep, keep, readerHeight},
      {ReaderGroup(), keep, keep, readerWidth, keep},
      {InfoGroup(), keep, keep, keep, readerHeight},
      {InfoGroup(), keep, keep, readerWidth, keep},
      {Browser(), keep, keep, readerWidth - 16, keep},
      {Browser(), keep, keep, keep, readerHeight - 41},
      {TickerStrip(), sideLeft, keep, keep, keep},
      {SidePanel(), sideLeft, keep, keep, sideHeight},
      {ChapterList(), keep, keep, in.sidePanelWidth - 9, keep},
      {ChapterList(), keep, keep, keep, sideHeight - 38},
      {DownloadAgain(), keep, in.clientHeight - 75, keep, keep},
      {ReloadList(), keep, in.clientHeight - 75, keep, keep},
      {PreviousLabel(), previousLeft, navTop, keep, keep},
      {BackLabel(), backLeft, navTop, keep, keep},
      {NextLabel(), nextLeft, navTop, keep, keep},
      {PanelSwitch(), readerWidth - 25, navTop, keep, keep},
  };
}

}  // namespace zorvik::reader
