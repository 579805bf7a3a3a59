/* Reads a skin byte by byte through a cursor that never passes its end: a read beyond it
   yields 0 and marks the cursor failed, so a short or lying skin is refused, never overrun. */
#include "SkinReader.h"

typedef struct {
  const uint8_t* bytes;
  size_t length;
  size_t at; /* never beyond length */
  int ok;
} Cursor;

static uint32_t U8(Cursor* c) {
  if (!c->ok || c->length - c->at < 1) {
    c->ok = 0;
    return 0;
  }
  return c->bytes[c->at++];
}

static uint32_t U16(Cursor* c) {
  uint32_t low = U8(c);
  return low | (U8(c) << 8);
}

static uint32_t U32(Cursor* c) {
  uint32_t low = U16(c);
  return low | (U16(c) << 16);
}

static uint32_t Within(Cursor* c, uint32_t value, uint32_t lowest, uint32_t highest) {
  if (value < lowest || value > highest) c->ok = 0;
  return value;
}

static uint32_t Small(Cursor* c, uint32_t highest) { return Within(c, U8(c), 0, highest); }

static void Zero(Cursor* c, int bytes) {
  while (bytes-- > 0) Within(c, U8(c), 0, 0);
}

static uint32_t Colour(Cursor* c) { return Within(c, U32(c), 0, 0xFFFFFFu); }

/* The CRC-32 of zlib and PNG, a bit at a time: skins are small. */
static uint32_t Crc32(const uint8_t* bytes, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

static int FontNameCharacter(uint32_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == ' ' || ch == '-';
}

static void ReadPalette(Cursor* c, ParsedSkin* out) {
  const size_t entries = c->length / SKIN_PALETTE_ENTRY_LENGTH;
  if (c->length % SKIN_PALETTE_ENTRY_LENGTH != 0 || entries < 1 ||
      entries > SKIN_MAX_PALETTE_ENTRIES) {
    c->ok = 0;
    return;
  }
  for (size_t i = 0; i < entries; ++i) {
    PaletteEntry* e = &out->palette[i];
    e->role = Small(c, SKIN_ROLE_COUNT - 1);
    e->group = Small(c, SKIN_GROUP_DISABLED);
    Zero(c, 2);
    e->colour = Colour(c);
  }
  out->paletteCount = (uint32_t)entries;
}

static void ReadFont(Cursor* c, ParsedSkin* out) {
  out->font.pixelSize = Within(c, U16(c), 8, 48);
  out->font.weight = Within(c, U16(c), 100, 900);
  out->font.nameLength = Within(c, U8(c), 1, SKIN_MAX_FONT_NAME);
  for (uint32_t i = 0; c->ok && i < out->font.nameLength; ++i) {
    const uint32_t ch = U8(c);
    if (!FontNameCharacter(ch)) c->ok = 0;
    out->font.name[i] = (char)ch;
  }
}

static void ReadButton(Cursor* c, ParsedSkin* out) {
  uint32_t* v = out->button;
  *v++ = Small(c, 12); /* corner radius */
  *v++ = Small(c, 4);  /* border width */
  Zero(c, 2);
  for (int i = 0; i < SKIN_BUTTON_FACES * 3; ++i) *v++ = Colour(c);
}

static void ReadGroupBox(Cursor* c, ParsedSkin* out) {
  uint32_t* v = out->groupBox;
  *v++ = Small(c, 12); /* corner radius */
  *v++ = Small(c, 4);  /* border width */
  *v++ = Small(c, 32); /* title inset */
  Zero(c, 1);
  *v++ = Colour(c); /* border */
  *v++ = Colour(c); /* background */
}

static void ReadEdit(Cursor* c, ParsedSkin* out) {
  uint32_t* v = out->edit;
  *v++ = Small(c, 12); /* corner radius */
  *v++ = Small(c, 4);  /* border width */
  Zero(c, 2);
  *v++ = Colour(c); /* border */
  *v++ = Colour(c); /* border with the focus */
}

static void ReadList(Cursor* c, ParsedSkin* out) {
  uint32_t* v = out->list;
  *v++ = Small(c, 4); /* border width */
  Zero(c, 3);
  for (int i = 0; i < 4; ++i) *v++ = Colour(c); /* border, header top and bottom, separators */
}

typedef struct {
  uint32_t tag;
  uint32_t flag;
  size_t length; /* 0: any length the reader accepts */
  void (*read)(Cursor*, ParsedSkin*);
} SectionKind;

static const SectionKind kSections[] = {
    {SKIN_TAG_PALETTE, SKIN_HAS_PALETTE, 0, ReadPalette},
    {SKIN_TAG_FONT, SKIN_HAS_FONT, 0, ReadFont},
    {SKIN_TAG_BUTTON, SKIN_HAS_BUTTON, SKIN_BUTTON_LENGTH, ReadButton},
    {SKIN_TAG_GROUP_BOX, SKIN_HAS_GROUP_BOX, SKIN_GROUP_BOX_LENGTH, ReadGroupBox},
    {SKIN_TAG_EDIT, SKIN_HAS_EDIT, SKIN_EDIT_LENGTH, ReadEdit},
    {SKIN_TAG_LIST, SKIN_HAS_LIST, SKIN_LIST_LENGTH, ReadList},
};

/* One section's payload, read through a cursor of its own that ends where the payload ends;
   the payload must be used up exactly. */
static int ReadSection(uint32_t tag, Cursor* payload, ParsedSkin* out) {
  for (size_t i = 0; i < sizeof kSections / sizeof kSections[0]; ++i) {
    const SectionKind* kind = &kSections[i];
    if (kind->tag != tag) continue;
    if (out->present & kind->flag) return 0;
    if (kind->length != 0 && payload->length != kind->length) return 0;
    kind->read(payload, out);
    out->present |= kind->flag;
    return payload->ok && payload->at == payload->length;
  }
  return 1; /* a section of a later kit */
}

int ReadSkin(const uint8_t* skin, size_t length, ParsedSkin* out) {
  memset(out, 0, sizeof *out);
  if (skin == NULL || length < SKIN_HEADER_LENGTH || length > SKIN_MAX_LENGTH) return 0;
  Cursor c = {skin, length, 0, 1};
  for (int i = 0; i < 4; ++i) Within(&c, U8(&c), (uint8_t)SKIN_MAGIC[i], (uint8_t)SKIN_MAGIC[i]);
  Within(&c, U16(&c), SKIN_VERSION, SKIN_VERSION);
  const uint32_t sections = Within(&c, U16(&c), 1, SKIN_MAX_SECTIONS);
  Within(&c, U32(&c), (uint32_t)length, (uint32_t)length);
  const uint32_t crc = U32(&c);
  if (!c.ok || crc != Crc32(skin + SKIN_HEADER_LENGTH, length - SKIN_HEADER_LENGTH)) return 0;

  for (uint32_t i = 0; i < sections; ++i) {
    const uint32_t tag = U32(&c);
    const uint32_t size = U32(&c);
    if (!c.ok || size > c.length - c.at) return 0;
    Cursor payload = {skin + c.at, size, 0, 1};
    c.at += size;
    if (!ReadSection(tag, &payload, out)) return 0;
  }
  return c.at == c.length; /* the sections fill the skin exactly */
}
