#include "audio/RealSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace seq::audio {

namespace {

// A complex product written out: std::complex's own guards against
// infinities cost a call per product in the inner loop.
inline std::complex<float> times(std::complex<float> a, std::complex<float> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

} // namespace

RealSpectrum::RealSpectrum(int size)
    : size_(size)
    , half_(size / 2)
    , reversed_(size_t(half_))
    , twiddle_(size_t(std::max(1, half_ / 2)))
    , split_(size_t(half_ + 1))
    , work_(size_t(half_))
{
    int bits = 0;
    while ((1 << bits) < half_)
        ++bits;
    for (int i = 0; i < half_; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[size_t(i)] = r;
    }
    for (int k = 0; k < half_ / 2; ++k)
        twiddle_[size_t(k)] = std::polar(1.0f, float(-2 * std::numbers::pi * k / half_));
    for (int k = 0; k <= half_; ++k)
        split_[size_t(k)] = std::polar(1.0f, float(-2 * std::numbers::pi * k / size_));
}

void RealSpectrum::magnitudes(const float *samples, float *magnitudes)
{
    // The even samples as the real parts, the odd ones as the imaginary
    // parts: one complex FFT of half the size.
    for (int i = 0; i < half_; ++i)
        work_[size_t(reversed_[size_t(i)])] = {samples[2 * i], samples[2 * i + 1]};
    for (int length = 2; length <= half_; length *= 2) {
        const int stride = half_ / length;
        const int middle = length / 2;
        for (int start = 0; start < half_; start += length) {
            for (int k = 0; k < middle; ++k) {
                std::complex<float> &a = work_[size_t(start + k)];
                std::complex<float> &b = work_[size_t(start + k + middle)];
                const std::complex<float> t = times(b, twiddle_[size_t(k * stride)]);
                b = a - t;
                a = a + t;
            }
        }
    }
    // Untangled into the spectrum of the real samples.
    for (int k = 0; k <= half_; ++k) {
        const std::complex<float> z = work_[size_t(k % half_)];
        const std::complex<float> mirror = std::conj(work_[size_t((half_ - k) % half_)]);
        const std::complex<float> even = 0.5f * (z + mirror);
        const std::complex<float> odd = times({0.0f, -0.5f}, z - mirror);
        const std::complex<float> x = even + times(split_[size_t(k)], odd);
        magnitudes[k] = std::sqrt(x.real() * x.real() + x.imag() * x.imag());
    }
}

} // namespace seq::audio
