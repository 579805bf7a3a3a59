/* Reads a skin (SkinFormat.h) into its parts, checking every length and value. */
#ifndef ZORVIK_SKIN_READER_H
#define ZORVIK_SKIN_READER_H

#include "KitBase.h"
#include "SkinFormat.h"

#define SKIN_HAS_PALETTE 0x01u
#define SKIN_HAS_FONT 0x02u
#define SKIN_HAS_BUTTON 0x04u
#define SKIN_HAS_GROUP_BOX 0x08u
#define SKIN_HAS_EDIT 0x10u
#define SKIN_HAS_LIST 0x20u
#define SKIN_HAS_SCROLL_BAR 0x40u
#define SKIN_HAS_MENU 0x80u

typedef struct {
  uint32_t role, group, colour;
} PaletteEntry;

typedef struct {
  uint32_t top, bottom, border;
} ButtonLook;

typedef struct {
  uint32_t present; /* SKIN_HAS_* */
  uint32_t paletteCount;
  PaletteEntry palette[SKIN_MAX_PALETTE_ENTRIES];
  struct {
    uint32_t pixelSize, weight, nameLength;
    char name[SKIN_MAX_FONT_NAME + 1];
  } font;
  struct {
    uint32_t radius, borderWidth, padding;
    ButtonLook looks[SKIN_BUTTON_LOOKS];
  } button;
  struct {
    uint32_t radius, borderWidth, titleInset, border, background;
  } groupBox;
  struct {
    uint32_t radius, borderWidth, padding, border, focusBorder, background;
  } edit;
  struct {
    uint32_t borderWidth, headerPadding, border, background, headerTop, headerBottom,
        headerSeparator;
  } list;
  struct {
    uint32_t thickness, handleRadius, shortestHandle, handleMargin, groove, handle, handleHovered;
  } scrollBar;
  struct {
    uint32_t borderWidth, paddingV, paddingH, border, background, chosen, chosenText;
  } menu;
} ParsedSkin;

/* 1 when the length bytes at skin are a whole, sound skin; *out then holds it. Nothing is
   read outside [skin, skin + length), whatever the bytes say. */
int ReadSkin(const uint8_t* skin, size_t length, ParsedSkin* out);

#endif
