/*
 * Convolves a signal with a fixed impulse response in the frequency domain, without delaying the
 * output. The constructor cuts the response into segments and stores their scaled spectra;
 * process() gathers input into blocks and has transformBlock() recompute the current block for
 * each chunk, even when it is only partly filled. Spectra of past blocks sit in a ring that fills
 * backwards, and whatever a block's result leaves beyond its end is carried into the next ones
 * through overlap.
 */
#include "FftwConvolver.h"

#include <algorithm>
#include <cstring>

namespace
{
int nextPowerOfTwo (int n)
{
    auto p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

template <typename Out, typename In>
void multiplyAdd (Out* out, const In* a, const In* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        out[i].re += a[i].re * b[i].re - a[i].im * b[i].im;
        out[i].im += a[i].re * b[i].im + a[i].im * b[i].re;
    }
}
} // namespace

// The initialisers build on one another, so the members must stay declared in this order. A
// maximum block of 64 with 256 taps gives a transform of 256, 129 bins, segments of 192, two
// segments and six input slots. Block plus segment length equals the transform size, so products
// do not wrap around.
FftwConvolver::FftwConvolver (const float* impulse, int numTaps, int maximumBlockSize)
    : blockSize (nextPowerOfTwo (std::max (1, maximumBlockSize))),
      fftSize (blockSize > 128 ? 2 * blockSize : 4 * blockSize),
      numBins (fftSize / 2 + 1),
      segmentLength (fftSize - blockSize),
      numSegments (numTaps / segmentLength + 1),
      numInputSegments (blockSize > 128 ? numSegments : 3 * numSegments),
      input ((size_t) fftSize, 0.0f),
      overlap ((size_t) fftSize, 0.0f),
      output ((size_t) fftSize, 0.0f),
      inputSegments ((size_t) numInputSegments, std::vector<Bin> ((size_t) numBins, Bin { 0.0f, 0.0f })),
      impulseSegments ((size_t) numSegments, std::vector<Bin> ((size_t) numBins, Bin { 0.0f, 0.0f })),
      tail ((size_t) numBins, Bin { 0.0f, 0.0f })
{
    timeData = fftwf_alloc_real ((size_t) fftSize);
    spectrum = fftwf_alloc_complex ((size_t) numBins);
    // The plans are tied to these two buffers, so both must outlive them. FFTW's planner is not
    // thread-safe, unlike execution.
    forward = fftwf_plan_dft_r2c_1d (fftSize, timeData, spectrum, FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d (fftSize, spectrum, timeData, FFTW_ESTIMATE);

    for (int s = 0; s < numSegments; ++s)
    {
        std::fill (timeData, timeData + fftSize, 0.0f);
        const auto first = s * segmentLength;
        const auto count = std::max (0, std::min (segmentLength, numTaps - first));
        std::copy (impulse + first, impulse + first + count, timeData);
        fftwf_execute (forward);

        // The inverse transform is unnormalised; the scale goes into the response.
        for (int i = 0; i < numBins; ++i)
        {
            impulseSegments[(size_t) s][(size_t) i] = { spectrum[i][0] / (float) fftSize, spectrum[i][1] / (float) fftSize };
        }
    }
}

FftwConvolver::~FftwConvolver()
{
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (timeData);
    fftwf_free (spectrum);
}

// The spectrum of the input block so far, times the first segment, plus the older inputs times
// the later segments (summed once per block, when the block starts).
void FftwConvolver::transformBlock() noexcept
{
    std::copy (input.begin(), input.end(), timeData);
    fftwf_execute (forward);

    auto& segment = inputSegments[(size_t) currentSegment];
    std::memcpy (segment.data(), spectrum, sizeof (Bin) * (size_t) numBins);

    if (inputPosition == 0)
    {
        std::fill (tail.begin(), tail.end(), Bin { 0.0f, 0.0f });
        // A segment spans this many blocks: 192 / 64 = 3 for small blocks, 1 for large ones.
        // Segment s therefore pairs with the input s * step blocks back.
        const auto step = numInputSegments / numSegments;
        auto index = currentSegment;

        for (int s = 1; s < numSegments; ++s)
        {
            index += step;

            if (index >= numInputSegments)
                index -= numInputSegments;

            multiplyAdd (tail.data(), inputSegments[(size_t) index].data(), impulseSegments[(size_t) s].data(), numBins);
        }
    }

    // The inverse transform may overwrite spectrum, so the ring keeps its own copy of the input's
    // bins.
    auto* bins = reinterpret_cast<Bin*> (spectrum);
    std::copy (tail.begin(), tail.end(), bins);
    multiplyAdd (bins, segment.data(), impulseSegments[0].data(), numBins);
    fftwf_execute (inverse);
    std::copy (timeData, timeData + fftSize, output.begin());
}

void FftwConvolver::process (const float* in, float* out, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min (numSamples - done, blockSize - inputPosition);
        // Copying the chunk before writing any of its output is what lets in and out be the same
        // buffer.
        std::copy (in + done, in + done + count, input.begin() + inputPosition);

        transformBlock();

        for (int i = 0; i < count; ++i)
            out[done + i] = output[(size_t) (inputPosition + i)] + overlap[(size_t) (inputPosition + i)];

        inputPosition += count;
        done += count;

        if (inputPosition == blockSize)
        {
            std::fill (input.begin(), input.end(), 0.0f);
            inputPosition = 0;

            // With four-block transforms the old overlap reaches two blocks further and must be
            // added before it is replaced; with two-block transforms this loop is empty.
            for (int i = blockSize; i < fftSize - blockSize; ++i)
                output[(size_t) i] += overlap[(size_t) i];

            std::copy (output.begin() + blockSize, output.end(), overlap.begin());
            currentSegment = currentSegment > 0 ? currentSegment - 1 : numInputSegments - 1;
        }
    }
}
