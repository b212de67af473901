#pragma once
// The host parameters as data: one row per parameter, in index order.
#include <atomic>
#include <span>

#include "plugin/Orvalen3Params.h"

class Orvalen3;

struct ParamDef
{
  enum EKind
  {
    kDouble,
    kInt,
    kEnum
  };

  int idx;
  const char* enumName;
  const char* name;
  EKind kind;
  double minVal;
  double maxVal;
  double defaultVal;
  double step;
  const char* unit;
  const char* group;
  int flags;
  // Enum items, value 0 first.
  std::span<const char* const> items;
  // One display text for one exact value of a double (null when none).
  double textValue;
  const char* text;
  // The settings mirror; at most one is set. Parameters without one have constant defaults.
  std::atomic<int> Orvalen3::*intMirror;
  std::atomic<double> Orvalen3::*doubleMirror;
};

extern const ParamDef kParamTable[kNumParams];

// "Fixed GUI Scale", kept outside the host's list.
extern const ParamDef kFixedGuiScaleParam;
