/* The skin format, ".SHE" version 1: one skin, the look of every window.

   All numbers are little-endian; colours are Windows colour values 0x00BBGGRR.

   Header, 16 bytes:
     0  4  ".SHE"
     4  2  version: 1
     6  2  number of sections: 1 to 16
     8  4  length of the whole skin, header included: exactly the length the kit is given
    12  4  CRC-32 (the one of zlib and PNG) of every byte after the header

   Then the sections, one after the other up to the end of the skin:
     0  4  tag: four ASCII letters
     4  4  length of the payload
     8     payload

   Each tag appears at most once. A section whose tag the kit does not know is passed over.
   Sections of the kit's (payload offsets; u8/u16/u32 are unsigned, c a colour of 4 bytes):

   PALT  colours of the palette, 1 to 64 entries of 8 bytes:
           0 u8 role (SKIN_ROLE_*), 1 u8 group (SKIN_GROUP_*), 2 u16 zero, 4 c colour
   FONT  the font: 0 u16 pixel size (8..48), 2 u16 weight (100..900), 4 u8 name length
           (1..63), 5 the family name: ASCII letters, digits, blanks and '-'
   BUTN  buttons, 52 bytes: 0 u8 corner radius (0..12), 1 u8 border width (0..4), 2 u16 zero,
           then four faces of 12 bytes, normal, hovered, pressed and disabled: c top of the
           face, c bottom of the face, c border
   GRPB  group boxes, 12 bytes: 0 u8 corner radius (0..12), 1 u8 border width (0..4), 2 u8
           title inset (0..32), 3 u8 zero, 4 c border, 8 c background inside the border
   EDIT  edit boxes, 12 bytes: 0 u8 corner radius (0..12), 1 u8 border width (0..4), 2 u16
           zero, 4 c border, 8 c border while the box has the focus
   LIST  list views, 20 bytes: 0 u8 border width (0..4), 1 u8 zero, 2 u16 zero, 4 c border,
           8 c header top, 12 c header bottom, 16 c lines between header sections

   A skin that breaks any of these rules is refused whole. */
#ifndef ZORVIK_SKIN_FORMAT_H
#define ZORVIK_SKIN_FORMAT_H

#define SKIN_MAGIC ".SHE"
#define SKIN_VERSION 1
#define SKIN_HEADER_LENGTH 16
#define SKIN_SECTION_HEADER_LENGTH 8
#define SKIN_MAX_SECTIONS 16
#define SKIN_MAX_LENGTH 65536

#define SKIN_TAG(a, b, c, d) \
  ((unsigned)(a) | ((unsigned)(b) << 8) | ((unsigned)(c) << 16) | ((unsigned)(d) << 24))
#define SKIN_TAG_PALETTE SKIN_TAG('P', 'A', 'L', 'T')
#define SKIN_TAG_FONT SKIN_TAG('F', 'O', 'N', 'T')
#define SKIN_TAG_BUTTON SKIN_TAG('B', 'U', 'T', 'N')
#define SKIN_TAG_GROUP_BOX SKIN_TAG('G', 'R', 'P', 'B')
#define SKIN_TAG_EDIT SKIN_TAG('E', 'D', 'I', 'T')
#define SKIN_TAG_LIST SKIN_TAG('L', 'I', 'S', 'T')

#define SKIN_PALETTE_ENTRY_LENGTH 8
#define SKIN_MAX_PALETTE_ENTRIES 64
#define SKIN_FONT_FIXED_LENGTH 5
#define SKIN_MAX_FONT_NAME 63
#define SKIN_BUTTON_LENGTH 52
#define SKIN_GROUP_BOX_LENGTH 12
#define SKIN_EDIT_LENGTH 12
#define SKIN_LIST_LENGTH 20

/* Palette roles: what each colour paints. */
#define SKIN_ROLE_WINDOW 0
#define SKIN_ROLE_WINDOW_TEXT 1
#define SKIN_ROLE_BASE 2
#define SKIN_ROLE_ALTERNATE_BASE 3
#define SKIN_ROLE_TEXT 4
#define SKIN_ROLE_BUTTON 5
#define SKIN_ROLE_BUTTON_TEXT 6
#define SKIN_ROLE_HIGHLIGHT 7
#define SKIN_ROLE_HIGHLIGHTED_TEXT 8
#define SKIN_ROLE_LINK 9
#define SKIN_ROLE_TOOL_TIP_BASE 10
#define SKIN_ROLE_TOOL_TIP_TEXT 11
#define SKIN_ROLE_PLACEHOLDER_TEXT 12
#define SKIN_ROLE_LIGHT 13
#define SKIN_ROLE_MIDLIGHT 14
#define SKIN_ROLE_MID 15
#define SKIN_ROLE_DARK 16
#define SKIN_ROLE_SHADOW 17
#define SKIN_ROLE_COUNT 18

/* Palette groups: the window states a colour is for. */
#define SKIN_GROUP_ALL 0
#define SKIN_GROUP_ACTIVE 1
#define SKIN_GROUP_INACTIVE 2
#define SKIN_GROUP_DISABLED 3

/* Button faces, in the order the section holds them. */
#define SKIN_BUTTON_NORMAL 0
#define SKIN_BUTTON_HOVERED 1
#define SKIN_BUTTON_PRESSED 2
#define SKIN_BUTTON_DISABLED 3
#define SKIN_BUTTON_FACES 4

#endif
