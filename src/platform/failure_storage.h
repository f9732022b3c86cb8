// Where the large zero-filled buffers go that only a failure touches (the
// reserved report buffer, the alternate signal stack). OS-free to include.
#pragma once

// EXAMDRAW_FAILURE_STORAGE, written before such a buffer's definition, places
// it after every other zero-filled object where the toolchain allows it, so
// that the objects every run touches share fewer pages (docs/benchmarks.md);
// nothing depends on its place.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define EXAMDRAW_FAILURE_STORAGE [[gnu::section(".lbss")]]
#else
#define EXAMDRAW_FAILURE_STORAGE
#endif
