/* A program image (no DLL flag): relocations and imports, an entry point never called by the
   loader. */
#include "testimage.h"

IMPORT int host_add(int a, int b);
IMPORT int host_scale(int a);

int counter = 7;
int* counter_pointer = &counter;

int start(void) { return host_add(*counter_pointer, host_scale(1)); }
