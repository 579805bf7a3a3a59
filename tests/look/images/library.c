/* A small library: exported functions and data, absolute addresses in its data (relocation
   sites), imports from zkhost.dll by name and by ordinal, and a DllMain that records its
   calls and answers ENTRY_ANSWER. */
#include "testimage.h"

#ifndef ENTRY_ANSWER
#define ENTRY_ANSWER 1
#endif

IMPORT int host_add(int a, int b);
IMPORT int host_scale(int a); /* NONAME: bound by ordinal 7 */
IMPORT const char* host_name(void);

int values[4] = {11, 22, 33, 44};
int* value_pointers[4] = {&values[0], &values[1], &values[2], &values[3]};
const char* greeting = "zorvik";

static int twice(int v) { return 2 * v; }
static int thrice(int v) { return 3 * v; }
int (*operations[2])(int) = {twice, thrice};

EXPORT unsigned entry_reasons[8];
EXPORT unsigned entry_calls;
EXPORT void* entry_module;

EXPORT int Sum(void) {
  int total = 0;
  for (int i = 0; i < 4; ++i) total += *value_pointers[i];
  return total;
}

EXPORT const char* Greeting(void) { return greeting; }

EXPORT int Apply(int which, int v) { return operations[which & 1](v); }

EXPORT int CallHost(int a) { return host_add(a, 1) + host_scale(a); }

EXPORT const char* HostName(void) { return host_name(); }

int WINAPI DllMain(void* module, unsigned reason, void* reserved) {
  (void)reserved;
  if (entry_calls < 8) entry_reasons[entry_calls] = reason;
  ++entry_calls;
  entry_module = module;
  return ENTRY_ANSWER;
}
