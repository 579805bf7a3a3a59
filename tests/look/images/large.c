/* A library about the size of the skin kit (some 90 KB): a large initialised table, a few
   thousand relocation sites and a few dozen imports by name. */
#include "testimage.h"

/* X4 expands m for four consecutive indices from i, and X16, X64 and X256 nest it by fours, so
   X256(m, 0) yields m(0) through m(255). */
#define X4(m, i) m(i) m(i + 1) m(i + 2) m(i + 3)
#define X16(m, i) X4(m, i) X4(m, i + 4) X4(m, i + 8) X4(m, i + 12)
#define X64(m, i) X16(m, i) X16(m, i + 16) X16(m, i + 32) X16(m, i + 48)
#define X256(m, i) X64(m, i) X64(m, i + 64) X64(m, i + 128) X64(m, i + 192)

/* Only the first eight bytes are set and the rest are zero, so the table is large but nearly
   empty. */
const unsigned char blob[LARGE_BLOB_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8};

/* Each entry is an absolute address of an 8-byte slot in blob, which gives the image one
   relocation site per entry; for example, entry 3 is &blob[24]. */
#define POINTER(i) &blob[(i) * 8],
/* The eight X256 blocks start at 0, 256 and so on up to 1792, covering indices 0 to 2047 exactly
   once to match the array size. */
const unsigned char* const pointers[2048] = {X256(POINTER, 0) X256(POINTER, 256)
    X256(POINTER, 512) X256(POINTER, 768) X256(POINTER, 1024) X256(POINTER, 1280)
    X256(POINTER, 1536) X256(POINTER, 1792)};

/* Thirty-two functions are imported by name. */
IMPORT int host_f0(int);
IMPORT int host_f1(int);
IMPORT int host_f2(int);
IMPORT int host_f3(int);
IMPORT int host_f4(int);
IMPORT int host_f5(int);
IMPORT int host_f6(int);
IMPORT int host_f7(int);
IMPORT int host_f8(int);
IMPORT int host_f9(int);
IMPORT int host_f10(int);
IMPORT int host_f11(int);
IMPORT int host_f12(int);
IMPORT int host_f13(int);
IMPORT int host_f14(int);
IMPORT int host_f15(int);
IMPORT int host_f16(int);
IMPORT int host_f17(int);
IMPORT int host_f18(int);
IMPORT int host_f19(int);
IMPORT int host_f20(int);
IMPORT int host_f21(int);
IMPORT int host_f22(int);
IMPORT int host_f23(int);
IMPORT int host_f24(int);
IMPORT int host_f25(int);
IMPORT int host_f26(int);
IMPORT int host_f27(int);
IMPORT int host_f28(int);
IMPORT int host_f29(int);
IMPORT int host_f30(int);
IMPORT int host_f31(int);

/* Each call receives the running total and its result is added in, so every later call sees the
   sum of all earlier results and the order matters. */
EXPORT int CallAll(int total) {
  total += host_f0(total);
  total += host_f1(total);
  total += host_f2(total);
  total += host_f3(total);
  total += host_f4(total);
  total += host_f5(total);
  total += host_f6(total);
  total += host_f7(total);
  total += host_f8(total);
  total += host_f9(total);
  total += host_f10(total);
  total += host_f11(total);
  total += host_f12(total);
  total += host_f13(total);
  total += host_f14(total);
  total += host_f15(total);
  total += host_f16(total);
  total += host_f17(total);
  total += host_f18(total);
  total += host_f19(total);
  total += host_f20(total);
  total += host_f21(total);
  total += host_f22(total);
  total += host_f23(total);
  total += host_f24(total);
  total += host_f25(total);
  total += host_f26(total);
  total += host_f27(total);
  total += host_f28(total);
  total += host_f29(total);
  total += host_f30(total);
  total += host_f31(total);
  return total;
}

/* Masking with 2047 keeps any int in 0 to 2047, so Pointer(2049) returns pointers[1]. */
EXPORT const unsigned char* Pointer(int i) { return pointers[i & 2047]; }

/* Ignores all arguments and answers 1 for every reason. */
int WINAPI DllMain(void* module, unsigned reason, void* reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return 1;
}
