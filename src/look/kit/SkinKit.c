/* The skin kit: a library the program carries and maps from memory. SkinH_AttachRes reads a
   skin and hands its look to the host: the palette, the font and each kind of control's
   look, with which the host then dresses every window, those opened later too. A skin that
   is not whole and sound hands nothing. */
#include "KitBase.h"
#include "SkinReader.h"

/* Set while the kit is attached to the program (between DllMain's attach and detach). */
static int attached;
/* The skin being attached: kept here, not on the stack, and used by one call at a time (the
   host calls from its window thread). */
static ParsedSkin skin;

void* memset(void* to, int value, size_t length) {
  volatile uint8_t* p = to; /* volatile: not turned back into a call to memset */
  while (length-- > 0) *p++ = (uint8_t)value;
  return to;
}

void* memcpy(void* to, const void* from, size_t length) {
  volatile uint8_t* p = to;
  const uint8_t* q = from;
  while (length-- > 0) *p++ = *q++;
  return to;
}

int WINAPI DllMain(void* module, uint32_t reason, void* reserved) {
  (void)module;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) attached = 1;
  if (reason == DLL_PROCESS_DETACH) attached = 0;
  return 1;
}

/* Ten pointer-size arguments: the skin's address and length, a key for locked skins (this
   kit's skins are not locked: it is not read) and seven more that are reserved and 0.
   Answers 1 when the look was handed to the host, 0 when nothing was. */
EXPORT intptr_t SkinH_AttachRes(const uint8_t* skinBytes, uintptr_t length, const char* key,
                                uintptr_t reserved1, uintptr_t reserved2, uintptr_t reserved3,
                                uintptr_t reserved4, uintptr_t reserved5, uintptr_t reserved6,
                                uintptr_t reserved7) {
  (void)key;
  (void)reserved1, (void)reserved2, (void)reserved3, (void)reserved4;
  (void)reserved5, (void)reserved6, (void)reserved7;
  if (!attached || !ReadSkin(skinBytes, length, &skin)) return 0;

  for (uint32_t i = 0; i < skin.paletteCount; ++i)
    ZvSetColour(skin.palette[i].role, skin.palette[i].group, skin.palette[i].colour);
  if (skin.present & SKIN_HAS_FONT)
    ZvSetFont(skin.font.name, skin.font.nameLength, skin.font.pixelSize, skin.font.weight);
  if (skin.present & SKIN_HAS_BUTTON) ZvSetLook(ZV_LOOK_BUTTON, skin.button, ZV_LOOK_BUTTON_VALUES);
  if (skin.present & SKIN_HAS_GROUP_BOX)
    ZvSetLook(ZV_LOOK_GROUP_BOX, skin.groupBox, ZV_LOOK_GROUP_BOX_VALUES);
  if (skin.present & SKIN_HAS_EDIT) ZvSetLook(ZV_LOOK_EDIT, skin.edit, ZV_LOOK_EDIT_VALUES);
  if (skin.present & SKIN_HAS_LIST) ZvSetLook(ZV_LOOK_LIST, skin.list, ZV_LOOK_LIST_VALUES);
  return ZvApplySkin() == 1;
}
