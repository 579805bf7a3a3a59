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

typedef struct {
  uint32_t role, group, colour;
} PaletteEntry;

typedef struct {
  uint32_t present; /* SKIN_HAS_* */
  uint32_t paletteCount;
  PaletteEntry palette[SKIN_MAX_PALETTE_ENTRIES];
  struct {
    uint32_t pixelSize, weight, nameLength;
    char name[SKIN_MAX_FONT_NAME + 1];
  } font;
  /* Each control kind's look as the host takes it (HostInterface.h). */
  uint32_t button[ZV_LOOK_BUTTON_VALUES];
  uint32_t groupBox[ZV_LOOK_GROUP_BOX_VALUES];
  uint32_t edit[ZV_LOOK_EDIT_VALUES];
  uint32_t list[ZV_LOOK_LIST_VALUES];
} ParsedSkin;

/* 1 when the length bytes at skin are a whole, sound skin; *out then holds it. Nothing is
   read outside [skin, skin + length), whatever the bytes say. */
int ReadSkin(const uint8_t* skin, size_t length, ParsedSkin* out);

#endif
