// Base types of the PM layer: the platform's names, with handles and message parameters
// widened to pointer size for 64-bit, LONG and ULONG kept at 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __cplusplus
// C linkage keeps the exported names unmangled, so functions declared with it cannot be
// overloaded.
#define PM_EXTERN_C extern "C"
#else
#define PM_EXTERN_C
#endif
#define APIENTRY
#define EXPENTRY

typedef void VOID;
typedef void* PVOID;
typedef PVOID* PPVOID;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef short SHORT;
typedef unsigned short USHORT;
// A fixed-width type, because plain long is 64 bits on LP64 systems and would change record
// layouts.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t BOOL;
typedef uint32_t BOOL32;
typedef int INT;
typedef unsigned int UINT;
typedef CHAR* PCH;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;
// 16.16 fixed point: the signed whole part sits in the high word and the fraction, in 65536ths, in
// the low word.
typedef LONG FIXED;
typedef FIXED* PFIXED;
typedef ULONG APIRET;
typedef ULONG ERRORID;
typedef ULONG COLOR;

// Opaque, pointer-sized handles: every kind carries its type and a generation inside.
typedef uintptr_t LHANDLE;
// The handle kinds are aliases of one integer type, so the compiler accepts an HPS where an HWND
// is due, and overloads cannot tell them apart.
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPAL;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HACCEL;
typedef LHANDLE HRGN;
typedef LHANDLE HEV;
typedef LHANDLE HMTX;
typedef LHANDLE HDIR;
typedef LHANDLE HINI;
typedef LHANDLE HSWITCH;
typedef LHANDLE HATOMTBL;
typedef LHANDLE HAPP;
typedef LHANDLE HSPL;
typedef LHANDLE PID;
typedef LHANDLE TID;
typedef HMODULE* PHMODULE;
typedef HWND* PHWND;
typedef HEV* PHEV;
typedef HMTX* PHMTX;
typedef HDIR* PHDIR;
typedef TID* PTID;

typedef PVOID MPARAM;
typedef PVOID MRESULT;
typedef MPARAM* PMPARAM;
typedef MRESULT* PMRESULT;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

// Each half is cut to 16 bits first, so a negative l cannot spill into the high word:
// MAKEULONG(-1, 2) is 0x0002FFFF.
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) (((USHORT)(l)) | ((USHORT)(h)) << 8)
#define LOUCHAR(w) ((UCHAR)(w))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w) >> 8) & 0xff))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))
// The arguments swap places because MAKELONG takes the low word first: MAKEFIXED(1, 0x8000) is
// 0x00018000, or 1.5.
#define MAKEFIXED(i, f) MAKELONG(f, i)

// Message parameters carry pointer-sized values; the macros keep the platform's meaning.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(c))
// The USHORT cast stops sign extension: -1 travels as 0xFFFF with the upper bits zero, so a reader
// of signed values must cast SHORT1FROMMP's result back to SHORT.
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)MAKEULONG(s1, s2))
// s fills the low word, c1 bits 16 to 23 and c2 bits 24 to 31, where SHORT1FROMMP, CHAR3FROMMP and
// CHAR4FROMMP read them.
#define MPFROMSH2CH(s, c1, c2) ((MPARAM)(uintptr_t)MAKEULONG(s, MAKEUSHORT(c1, c2)))
// Keeps 32 bits only; pointers and handles need MPFROMP or MPFROMHWND, which keep the full width.
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
// Unsigned: a LONG of -1 comes back as 0xFFFFFFFF until cast to LONG.
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)MAKEULONG(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

typedef struct _POINTL { LONG x; LONG y; } POINTL, *PPOINTL;
// Bottom comes before top, which matters to positional initialisers.
typedef struct _RECTL { LONG xLeft; LONG yBottom; LONG xRight; LONG yTop; } RECTL, *PRECTL;
typedef struct _SIZEL { LONG cx; LONG cy; } SIZEL, *PSIZEL;
typedef struct _POINTS { SHORT x; SHORT y; } POINTS, *PPOINTS;
typedef ULONG* PCOLOR;

// The styles, class names, ids, colours and keys that resource scripts share with the headers,
// made from the one list of them (pmvalues.inc).
#include "pm/pmvalues.h"
