#pragma once
// Alternating row colours for a report-style list view, drawn by the list itself: a stripe
// image two rows tall, handed to the list as its tiled background image, under rows that
// paint no background of their own.

#include <string_view>

#include "ui/WindowLayer.h"

namespace zorvik::look {

// The colours every list of the program takes: white rows, then pale blue rows (236,246,255).
inline constexpr ui::Colour kFirstStripe = 0xFFFFFF;
inline constexpr ui::Colour kSecondStripe = 0xFFF6EC;

// When the colours are not given, the canvas keeps its own: a black pen on white.
inline constexpr ui::Colour kCanvasPen = 0x000000;
inline constexpr ui::Colour kCanvasBackground = 0xFFFFFF;

// Makes the stripe image for the list's row height (StripeBitmap), writes it to the stripe
// file (StripeFile) and sets it as the list's background image, tiled when tile is true;
// show false removes the background image and writes nothing. Where the file cannot be
// written the list gets no image and works on. Call it before the list holds rows.
void StripeListView(ui::WindowLayer& ui, std::string_view window, std::string_view control,
                    bool tile, bool show, ui::Colour firstColour, bool coloursGiven,
                    ui::Colour secondColour);

// The list's row height in pixels: the distance between the places of items 0 and 1, which
// the list reports while it is empty too; 0 when it reports nothing.
int ListRowHeight(ui::WindowLayer& ui, std::string_view window, std::string_view control);

}  // namespace zorvik::look
