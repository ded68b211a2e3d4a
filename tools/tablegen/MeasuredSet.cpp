/*
 * Opens a SOFA file through libmysofa and looks up both ears' impulse responses by direction. The
 * constructor sets the rate and the filter length that every later lookup relies on, and leftEar()
 * goes through ears(). The lock covers just the library call, since the rest works on local
 * buffers.
 */
#include "MeasuredSet.h"

#include <cmath>
#include <mysofa.h>
#include <stdexcept>

namespace brimsolt::tables
{
namespace
{
    constexpr double sPi = 3.14159265358979323846;
}

MeasuredSet::MeasuredSet (const std::string& sofaPath, double sampleRate)
    : rate (sampleRate)
{
    int error = 0;
    easy = mysofa_open_no_norm (sofaPath.c_str(), (float) sampleRate, &filterLength, &error);
    if (easy == nullptr || error != MYSOFA_OK)
        throw std::runtime_error ("cannot read the measured set " + sofaPath + " (libmysofa error "
                                  + std::to_string (error) + ")");
}

MeasuredSet::~MeasuredSet()
{
    // Runs only after a constructor that did not throw, so the handle is never null here.
    mysofa_close (easy);
}

void MeasuredSet::ears (double azimuthDeg, std::vector<double>& left, std::vector<double>& right) const
{
    std::vector<float> l ((size_t) filterLength), r ((size_t) filterLength);
    float delayLeft = 0.0f, delayRight = 0.0f;
    const auto a = azimuthDeg * sPi / 180.0;
    {
        const std::lock_guard<std::mutex> lock (lookupLock);
        // Azimuth 90 gives the direction (0, -1, 0), the listener's right.
        mysofa_getfilter_float (easy, (float) std::cos (a), (float) -std::sin (a), 0.0f,
                                l.data(), r.data(), &delayLeft, &delayRight);
    }

    // The set keeps its onsets in the responses; any delay fields are added as whole samples.
    const auto shift = [this] (const std::vector<float>& ir, float delaySeconds)
    {
        // A delay of 0.5 ms at 48 kHz becomes 24 leading zeros, so the two ears can end up with
        // different lengths.
        const auto samples = (size_t) std::lround (delaySeconds * (float) rate);
        std::vector<double> out (ir.size() + samples, 0.0);
        for (size_t n = 0; n < ir.size(); ++n)
            out[n + samples] = ir[n];
        return out;
    };
    left = shift (l, delayLeft);
    right = shift (r, delayRight);
}

std::vector<double> MeasuredSet::leftEar (double tableAngleDeg) const
{
    std::vector<double> left, right;
    ears (tableAngleDeg, left, right);
    return left;
}

} // namespace brimsolt::tables
