#pragma once

// What the processor the plug-in runs on offers beyond the build's baseline, for the units that
// pick a vector path when they are made. BRIMSOLT_AVX2_PATHS says whether this build has AVX2
// paths at all (x86-64 with GCC, Clang or MSVC); BRIMSOLT_TARGET_AVX2 marks a function that
// uses AVX2 instructions in a build whose baseline lacks them.

#if (defined (__x86_64__) || defined (_M_X64)) && (defined (__GNUC__) || defined (_MSC_VER))
 #define BRIMSOLT_AVX2_PATHS 1
 #include <immintrin.h>
 #if defined (__GNUC__) || defined (__clang__)
  #define BRIMSOLT_TARGET_AVX2 __attribute__ ((target ("avx2")))
 #else
  #include <intrin.h>
  #define BRIMSOLT_TARGET_AVX2
 #endif
#else
 #define BRIMSOLT_AVX2_PATHS 0
#endif

namespace ProcessorFeatures
{
/** True when the processor and the operating system support AVX2. */
inline bool hasAvx2() noexcept
{
   #if ! BRIMSOLT_AVX2_PATHS
    return false;
   #elif defined (__GNUC__) || defined (__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
   #else
    int info[4] {};
    __cpuid (info, 0);

    if (info[0] < 7)
        return false;

    __cpuid (info, 1);
    const auto osSavesYmm = (info[2] & (1 << 27)) != 0 && (_xgetbv (0) & 6) == 6;
    const auto avx = (info[2] & (1 << 28)) != 0;
    __cpuidex (info, 7, 0);
    return osSavesYmm && avx && (info[1] & (1 << 5)) != 0;
   #endif
}
} // namespace ProcessorFeatures
