#pragma once

// In-place forward complex FFT, unscaled, single precision.
// n must be a power of two from 2 to 1024; any other n returns -1 and leaves the data untouched.
int ComplexFFT(float* re, float* im, unsigned n);
