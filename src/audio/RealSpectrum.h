#pragma once

// The magnitude spectrum of a block of real samples: a radix-2 FFT of a
// power-of-two size, made once for its size (its twiddles and bit-reversed
// order computed up front) and then run block after block without
// allocating. The onset detection runs it on every frame of a sound.

#include <complex>
#include <vector>

namespace seq::audio {

class RealSpectrum {
public:
    // `size`: a power of two, 4 or more.
    explicit RealSpectrum(int size);

    int size() const { return size_; }
    // Bins 0..size/2 (the DC and Nyquist bins included).
    int bins() const { return size_ / 2 + 1; }

    // The magnitudes of the DFT of `samples` (size() of them) into
    // `magnitudes` (bins() of them), unscaled.
    void magnitudes(const float *samples, float *magnitudes);

private:
    int size_;
    int half_;
    std::vector<int> reversed_;                // bit-reversed order of half_ points
    std::vector<std::complex<float>> twiddle_; // e^(-2 pi i k / half_), k < half_ / 2
    std::vector<std::complex<float>> split_;   // e^(-2 pi i k / size_), k <= half_
    std::vector<std::complex<float>> work_;
};

} // namespace seq::audio
