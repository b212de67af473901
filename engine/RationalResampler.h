#pragma once

// Polyphase L/M converter to 16 kHz for the dialogue detector. The state is a plain record inside
// the detector's state block; its history buffer is supplied by the caller (HistoryLength floats).
struct RationalResampler
{
  static constexpr int kOutputRate = 16000;
  static constexpr unsigned kOutputBlock = 1024;

  struct Design
  {
    int inputRate;
    unsigned up;   // L
    unsigned down; // M
    unsigned taps;
    double cutoff; // fc / fu at the up-sampled rate
  };

  // nullptr for a rate without a filter (only 32000, 44100 and 48000 Hz have one).
  static const Design* FindDesign(int inputRate);
  // Kaiser-windowed sinc low-pass of a design, generated once on first use.
  static const float* Coefficients(const Design& design);
  // N_in: input samples per output block.
  static unsigned BlockInput(const Design& design);
  // H: power of two holding one polyphase branch.
  static unsigned HistoryLength(const Design& design);

  unsigned up;
  unsigned down;
  unsigned outputBlock;
  unsigned blockInput;
  unsigned taps;
  unsigned historyLength;
  unsigned mask;
  unsigned position;
  unsigned phase;
  int pending;
  float pendingSample;
  int firstCall;
  const float* coefficients;
  float* history;

  // false for an unsupported rate.
  bool Init(int inputRate, float* historyBuffer);
  // Input samples the next block needs (N_in, less one while a sample is held over).
  unsigned GetInputCount() const { return blockInput - (pending ? 1u : 0u); }
  // Consumes inCount = GetInputCount() samples of in and writes kOutputBlock samples to out.
  // Returns how many values of in were read (one may be held over for the next block);
  // it equals inCount whenever the caller passes GetInputCount().
  unsigned Process(unsigned inCount, const float* in, float* out);
};
