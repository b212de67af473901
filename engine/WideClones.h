#pragma once

// Hot loops are built twice, for 256-bit lanes and for plain x86-64, and the
// loader picks one. The picking runs before a thread sanitizer runtime is up and
// crashes it, so sanitized builds take the plain build only. clang (the fuzz builds) leaves a
// cloned function without a symbol other files can call, so it takes the plain build too.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define ORVALEN3_WIDE_CLONES
#else
#define ORVALEN3_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
