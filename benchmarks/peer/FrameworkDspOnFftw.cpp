// The framework's DSP module compiled once more for the benchmark, with its FFT on FFTW (loaded
// as libfftw3f at run time), as a Linux build of an application would ship it. Linked ahead of
// the shared code, it takes the place of the module copy there, which uses the built-in FFT.

#include <juce_dsp/juce_dsp.cpp>
