#pragma once

#include <fftw3.h>

#include <vector>

/** The benchmark's peer: a zero-latency, uniformly partitioned overlap-add convolution of one
    channel on FFTW, partitioned the way the framework's convolution engine partitions
    (transform size twice the block above 128 samples, four times it below, segments of
    transform size minus block size), with plans made as the framework's FFTW engine makes
    them (estimated, single precision). It is what a Linux build of the framework's convolver
    runs per channel, without its background loading and mixing.
*/
class FftwConvolver
{
public:
    FftwConvolver (const float* impulse, int numTaps, int maximumBlockSize);
    ~FftwConvolver();

    FftwConvolver (const FftwConvolver&) = delete;
    FftwConvolver& operator= (const FftwConvolver&) = delete;

    /** Convolves `numSamples` samples of `input` into `output` (which may be the same). */
    void process (const float* input, float* output, int numSamples) noexcept;

private:
    struct Bin
    {
        float re, im;
    };

    void transformBlock() noexcept;

    int blockSize, fftSize, numBins, segmentLength, numSegments, numInputSegments;
    int currentSegment = 0, inputPosition = 0;

    float* timeData = nullptr;
    fftwf_complex* spectrum = nullptr;
    fftwf_plan forward = nullptr, inverse = nullptr;

    std::vector<float> input, overlap, output;
    std::vector<std::vector<Bin>> inputSegments, impulseSegments;
    std::vector<Bin> tail;
};
