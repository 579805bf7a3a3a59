/* The host library, "zvhost.dll": the functions the program offers the skin kit (their
   exports: zvhost.def). While SkinH_AttachRes runs, the kit hands the host a skin's look
   piece by piece, then asks it to dress the windows with it:

   ZvSetColour(role, group, colour)     a palette colour (SkinFormat.h: SKIN_ROLE_*,
                                        SKIN_GROUP_*)
   ZvSetFont(family, length, pixel size, weight)
                                        the font; the family as ASCII, not zero-terminated
   ZvSetLook(part, values, count)       one kind of control's look as count 32-bit values,
                                        in this order:
     ZV_LOOK_BUTTON (14)     corner radius, border width, then for the faces normal, hovered,
                             pressed and disabled: top colour, bottom colour, border colour
     ZV_LOOK_GROUP_BOX (5)   corner radius, border width, title inset, border colour,
                             background colour
     ZV_LOOK_EDIT (4)        corner radius, border width, border colour, focus border colour
     ZV_LOOK_LIST (5)        border width, border colour, header top, header bottom, header
                             separator colour
   ZvApplySkin()                        dresses every window, those opened later too, with
                                        what was handed; 1 when it did

   All are called with the Microsoft x64 convention. */
#ifndef ZORVIK_HOST_INTERFACE_H
#define ZORVIK_HOST_INTERFACE_H

#define ZV_HOST_LIBRARY "zvhost.dll"

#define ZV_LOOK_BUTTON 1
#define ZV_LOOK_GROUP_BOX 2
#define ZV_LOOK_EDIT 3
#define ZV_LOOK_LIST 4

#define ZV_LOOK_BUTTON_VALUES 14
#define ZV_LOOK_GROUP_BOX_VALUES 5
#define ZV_LOOK_EDIT_VALUES 4
#define ZV_LOOK_LIST_VALUES 5

#endif
