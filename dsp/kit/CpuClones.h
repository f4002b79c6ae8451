#pragma once

// Marks a hot loop for a second copy built for AVX2 beside the plain one, chosen when the
// library loads (x86-64 Linux, GCC). The copies run the same operations (no fused multiply-add),
// so they give the same output, only more samples at a time. EXL_NO_CPU_CLONES builds the plain
// loop alone.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(EXL_NO_CPU_CLONES)
    #define EXL_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define EXL_AVX2_CLONES
#endif
