/* The little the test images need of the platform's conventions, written here so the
   images build with -nostdlib -ffreestanding and no platform headers. */
#pragma once

#ifdef _WIN64
#define WINAPI
#else
#define WINAPI __attribute__((stdcall))
#endif

#define EXPORT __attribute__((dllexport))
#define IMPORT __attribute__((dllimport))

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
