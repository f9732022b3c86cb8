// Where the large zero-filled buffers go that only a failure touches (the
// reserved report buffer, the alternate signal stack). OS-free to include.
#pragma once

// EXAMDRAW_FAILURE_STORAGE, written before such a buffer's definition, places
// it after every other zero-filled object where the toolchain allows it: GCC
// on x86-64 ELF, whose large zero-filled section (.lbss) the linker puts after
// .bss. The small objects that every run touches then lie together on fewer
// pages instead of on both sides of a quarter-megabyte gap, and each page a
// short run touches for the first time costs it a page fault. Elsewhere the
// buffer stays where it is; nothing depends on its place.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define EXAMDRAW_FAILURE_STORAGE [[gnu::section(".lbss")]]
#else
#define EXAMDRAW_FAILURE_STORAGE
#endif
