#pragma once
// The six numeric readouts of the editor and the control indices each one owns.

enum EReadout
{
  kReadoutIL = 0,
  kReadoutSL,
  kReadoutML,
  kReadoutTime,
  kReadoutRange,
  kReadoutTruePeak,
  kNumReadouts
};

// Indices of one readout's controls in the open editor; -1 where the readout has no such control.
struct ReadoutControls
{
  int mPanel = -1;
  int mCaption = -1;
  int mUnit = -1;
  int mSubValue = -1;
  int mValuePanel = -1;
  int mValue = -1;
  int mExtra1 = -1;
  int mExtra2 = -1;
  int mLed = -1;
  int mHighlight = -1;
};
