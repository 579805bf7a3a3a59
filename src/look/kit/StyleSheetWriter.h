/* Writes the look of a read skin as a style sheet for the host's windows. */
#ifndef ZORVIK_STYLE_SHEET_WRITER_H
#define ZORVIK_STYLE_SHEET_WRITER_H

#include "SkinReader.h"

/* The sheet's length in to (no terminating zero), or -1 when it does not fit in capacity. */
long WriteStyleSheet(const ParsedSkin* skin, char* to, size_t capacity);

#endif
