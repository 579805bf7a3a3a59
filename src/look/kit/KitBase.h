/* What the kit's sources share: the platform's conventions, written here because the kit
   builds with no C library and no platform headers, and the host functions it imports. */
#ifndef ZORVIK_KIT_BASE_H
#define ZORVIK_KIT_BASE_H

#include <stddef.h>
#include <stdint.h>

#include "HostInterface.h"

#define WINAPI
#define EXPORT __attribute__((dllexport))
#define IMPORT __attribute__((dllimport))

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

/* The host program's functions (HostInterface.h), all from the one library zvhost.dll. */
IMPORT void ZvSetColour(uint32_t role, uint32_t group, uint32_t colour);
IMPORT void ZvSetFont(const char* family, uint32_t length, uint32_t pixelSize, uint32_t weight);
IMPORT void ZvSetLook(uint32_t part, const uint32_t* values, uint32_t count);
IMPORT int32_t ZvApplySkin(void);

/* The compiler may call these for copies and zeroing; the kit brings its own. */
void* memset(void* to, int value, size_t length);
void* memcpy(void* to, const void* from, size_t length);

#endif
