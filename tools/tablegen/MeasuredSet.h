#pragma once

#include <mutex>
#include <string>
#include <vector>

struct MYSOFA_EASY;

namespace brimsolt::tables
{
// The measured head-related impulse responses, read with libmysofa at a rate (the reference rate
// unless told; no normalisation, onset delays kept in the responses), in the horizontal plane.
class MeasuredSet
{
public:
    // Throws std::runtime_error when the file cannot be read.
    explicit MeasuredSet (const std::string& sofaPath, double sampleRate = 48000.0);
    ~MeasuredSet();

    MeasuredSet (const MeasuredSet&) = delete;
    MeasuredSet& operator= (const MeasuredSet&) = delete;

    // Left ear for a source at the table angle: degrees clockwise from straight ahead toward
    // the listener's right. SOFA azimuths turn the other way, so the direction is (cos a, -sin a, 0).
    std::vector<double> leftEar (double tableAngleDeg) const;

    // Both ears for a source at azimuth az (positive to the right). Safe to call from several
    // threads: libmysofa interpolates in scratch storage of its handle, so calls take turns.
    void ears (double azimuthDeg, std::vector<double>& left, std::vector<double>& right) const;

    int length() const { return filterLength; }
    double sampleRate() const { return rate; }

    static const char* defaultPath() { return "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"; }

private:
    MYSOFA_EASY* easy = nullptr;
    mutable std::mutex lookupLock;
    int filterLength = 0;
    double rate = 48000.0;
};

} // namespace brimsolt::tables
