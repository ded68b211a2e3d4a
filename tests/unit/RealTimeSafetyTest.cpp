// The audio thread must not touch the heap: processBlock is run with counting replacements of
// operator new / delete and, on glibc, of the malloc family, in the steady state and during
// transitions, for many block lengths at the usual sample rates.
//
// The replacements count only while the calling thread has switched counting on, so the rest of
// the test program is unaffected. Sanitizer builds bring their own allocator; there, and with
// MSVC, the test skips.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(_WIN32)
 #include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRIMSOLT_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define BRIMSOLT_SANITIZED_BUILD 1
 #endif
#endif

#ifndef BRIMSOLT_SANITIZED_BUILD
 #define BRIMSOLT_SANITIZED_BUILD 0
#endif

// The replacements are built and checked with GCC, clang and MinGW-w64; an MSVC build skips the test.
#if ! BRIMSOLT_SANITIZED_BUILD && ! defined(_MSC_VER)
 #define BRIMSOLT_COUNT_NEW 1
#else
 #define BRIMSOLT_COUNT_NEW 0
#endif

#if BRIMSOLT_COUNT_NEW && defined(__GLIBC__)
 #define BRIMSOLT_COUNT_MALLOC 1
#else
 #define BRIMSOLT_COUNT_MALLOC 0
#endif

namespace
{
thread_local bool sCounting = false;

std::atomic<long> sNewCalls { 0 };
std::atomic<long> sDeleteCalls { 0 };
std::atomic<long> sMallocCalls { 0 };
std::atomic<long> sFreeCalls { 0 };
std::atomic<long> sLiveBlocks { 0 }; // taken minus given back while counting

inline void countOn (std::atomic<long>& counter) noexcept
{
    if (sCounting)
        counter.fetch_add (1, std::memory_order_relaxed);
}

inline void countBlock (long change) noexcept
{
    if (sCounting)
        sLiveBlocks.fetch_add (change, std::memory_order_relaxed);
}

// Counts heap traffic of the current thread while it lives.
struct HeapCounter
{
    HeapCounter() noexcept
    {
        for (auto* counter : { &sNewCalls, &sDeleteCalls, &sMallocCalls, &sFreeCalls, &sLiveBlocks })
            counter->store (0);

        sCounting = true;
    }

    ~HeapCounter() noexcept { sCounting = false; }

    static long total() noexcept { return sNewCalls + sDeleteCalls + sMallocCalls + sFreeCalls; }

    static std::string summary()
    {
        return "new " + std::to_string (sNewCalls.load()) + ", delete " + std::to_string (sDeleteCalls.load())
             + ", malloc " + std::to_string (sMallocCalls.load()) + ", free " + std::to_string (sFreeCalls.load());
    }
};
} // namespace

#if BRIMSOLT_COUNT_NEW
namespace
{
void* allocateOrThrow (std::size_t size)
{
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

// The Windows C runtime has no aligned_alloc; its aligned blocks need their own free.
void* allocateAligned (std::size_t size, std::size_t align) noexcept
{
   #if defined(_WIN32)
    return _aligned_malloc (size == 0 ? align : size, align);
   #else
    const auto rounded = (size + align - 1) / align * align;
    return std::aligned_alloc (align, rounded == 0 ? align : rounded);
   #endif
}

void freeAligned (void* memory) noexcept
{
   #if defined(_WIN32)
    _aligned_free (memory);
   #else
    std::free (memory);
   #endif
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* memory = allocateAligned (size, static_cast<std::size_t> (alignment)))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { countOn (sNewCalls); return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { countOn (sNewCalls); return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countOn (sNewCalls); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countOn (sNewCalls); return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { countOn (sNewCalls); return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { countOn (sNewCalls); return allocateAlignedOrThrow (size, alignment); }

void operator delete (void* p) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete[] (void* p) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete (void* p, std::size_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { if (p != nullptr) countOn (sDeleteCalls); std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { if (p != nullptr) countOn (sDeleteCalls); freeAligned (p); }
#endif

#if BRIMSOLT_COUNT_MALLOC
// glibc lets the program interpose the malloc family; its own entry points do the work.
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;

void* taken (void* block) noexcept
{
    if (block != nullptr)
        countBlock (1);

    return block;
}

void* malloc (std::size_t size) noexcept { countOn (sMallocCalls); return taken (__libc_malloc (size)); }
void* calloc (std::size_t count, std::size_t size) noexcept { countOn (sMallocCalls); return taken (__libc_calloc (count, size)); }
void* memalign (std::size_t alignment, std::size_t size) noexcept { countOn (sMallocCalls); return taken (__libc_memalign (alignment, size)); }
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { countOn (sMallocCalls); return taken (__libc_memalign (alignment, size)); }

void* realloc (void* p, std::size_t size) noexcept
{
    countOn (sMallocCalls);
    auto* block = __libc_realloc (p, size);

    // A new block from nothing, or glibc's realloc to zero bytes, which frees the block.
    if (p == nullptr && block != nullptr)
        countBlock (1);
    else if (p != nullptr && size == 0 && block == nullptr)
        countBlock (-1);

    return block;
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
{
    countOn (sMallocCalls);

    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* memory = taken (__libc_memalign (alignment, size));

    if (memory == nullptr)
        return ENOMEM;

    *out = memory;
    return 0;
}

void free (void* p) noexcept
{
    if (p != nullptr)
    {
        countOn (sFreeCalls);
        countBlock (-1);
    }

    __libc_free (p);
}
}
#endif

//==============================================================================
using namespace binaural_test;

namespace
{
void* volatile sKeep = nullptr;

std::vector<int> blockSizesToCheck()
{
    std::vector<int> sizes;

    for (int size = 1; size <= 64; ++size)
        sizes.push_back (size);

    for (const auto size : { 65, 96, 100, 127, 128, 129, 255, 256, 441, 480, 511, 512, 513,
                             1000, 1023, 1024, 1025, 2047, 2048, 3000, 4095, 4096 })
        sizes.push_back (size);

    return sizes;
}
} // namespace

TEST (RealTimeSafety, CounterSeesHeapTraffic)
{
    if (! BRIMSOLT_COUNT_NEW)
        GTEST_SKIP() << "no counting allocator in this build";

    HeapCounter counter;
    sKeep = new int (1);
    delete static_cast<int*> (sKeep);
    EXPECT_EQ (sNewCalls.load(), 1);
    EXPECT_EQ (sDeleteCalls.load(), 1);

   #if BRIMSOLT_COUNT_MALLOC
    sKeep = std::malloc (16);
    std::free (sKeep);
    EXPECT_GE (sMallocCalls.load(), 2) << "operator new and malloc";
    EXPECT_GE (sFreeCalls.load(), 2);
   #endif
}

class RealTimeSafetyAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (RealTimeSafetyAtRate, ProcessBlockNeverTouchesTheHeap)
{
    if (! BRIMSOLT_COUNT_NEW)
        GTEST_SKIP() << "no counting allocator in this build";

    const auto rate = GetParam();
    constexpr int prepared = 4096;

    BrimsoltAudioProcessor processor;
    prepare (processor, rate, prepared);
    varyingTables().installInto (processor);

    juce::AudioBuffer<float> buffer (2, 2 * prepared);
    juce::Random random (11);
    juce::MidiBuffer midi;
    auto azimuth = -180.0f;

    const auto run = [&] (int length, const char* phase)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);
        fillNoise (block, random);

        HeapCounter counter;
        processor.processBlock (block, midi);
        const auto total = HeapCounter::total();

        EXPECT_EQ (total, 0) << phase << ", " << length << " samples: " << HeapCounter::summary();
        return total == 0;
    };

    for (const auto size : blockSizesToCheck())
    {
        // Parameter changes come from the host's thread, outside the counted calls.
        azimuth = azimuth >= 170.0f ? -180.0f : azimuth + 13.0f;
        setParameter (processor, azimuthParameter, azimuth);

        for (int i = 0; i < 3; ++i)
            if (! run (size, "transition"))
                return;

        for (int i = 0; i < 100000 && stateOf (processor).ramping; ++i)
            if (! run (size, "until the transition ends"))
                return;

        ASSERT_FALSE (stateOf (processor).ramping);

        for (int i = 0; i < 2; ++i)
            if (! run (size, "steady"))
                return;
    }

    // Outside the usual contract: an empty block, a block longer than prepared, a NaN sample, and
    // a non-finite value inside the chain, which the output guard answers with silence.
    EXPECT_TRUE (run (0, "empty"));
    setParameter (processor, volumeParameter, 50.0f);
    EXPECT_TRUE (run (2 * prepared, "longer than prepared"));

    const auto runBlock = [&] (const char* phase)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, 256);
        HeapCounter counter;
        processor.processBlock (block, midi);
        EXPECT_EQ (HeapCounter::total(), 0) << phase << ": " << HeapCounter::summary();
        return block.getMagnitude (0, 256);
    };

    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_GT (runBlock ("non-finite sample"), 0.0f);

    BrimsoltAudioProcessorTestAccess::currentMix (processor) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (runBlock ("non-finite value in the chain"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (UsualRates, RealTimeSafetyAtRate, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

//==============================================================================
// The framework's leak detector only runs in debug builds; here a destroyed processor must give
// back every block it took, in every build: its parameters, their listeners and its buffers.
TEST (RealTimeSafety, ADestroyedProcessorGivesBackEveryBlockItTook)
{
    if (! BRIMSOLT_COUNT_MALLOC)
        GTEST_SKIP() << "no counting malloc in this build";

    const auto lifetime = []
    {
        auto processor = std::make_unique<BrimsoltAudioProcessor>();
        prepare (*processor, 48000.0, 512);
        setParameter (*processor, azimuthParameter, 45.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processOnce (*processor, buffer);
        processor.reset();
    };

    lifetime(); // the framework's first-use caches and threads

    long live = 0;
    {
        HeapCounter counter;
        lifetime();
        live = sLiveBlocks.load();
    }

    EXPECT_GT (sMallocCalls.load(), 100) << "the processor's blocks were not seen";
    EXPECT_EQ (live, 0) << HeapCounter::summary();

    {
        // The count does see a block that is kept.
        HeapCounter counter;
        sKeep = std::malloc (16);
        live = sLiveBlocks.load();
    }

    std::free (sKeep);
    EXPECT_EQ (live, 1);
}
