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

// A lane loop kept as a loop, so that the vectoriser turns it into whole vectors instead of
// the compiler first unrolling it into scalar code (and branches for the selects).
#if defined(__GNUC__) && ! defined(__clang__)
    #define EXL_LANE_LOOP _Pragma ("GCC unroll 1") _Pragma ("GCC ivdep")
#else
    #define EXL_LANE_LOOP
#endif
