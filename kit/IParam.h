#pragma once
// One host parameter: kind, range, step, unit text, flags, group, display texts and the
// current value. The value is atomic: hosts set it on one thread while the audio thread
// or the editor read it on another.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class WDL_String;

class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  enum EParamUnit
  {
    kUnitPercentage,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitDB,
    kUnitFrequency,
    kUnitCustom
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagMeta = 0x10
  };

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", EParamUnit unit = kUnitCustom);
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "", int flags = 0,
               const char* group = "");
  // Items 0..nEnums-1; name them with SetDisplayText or pass them here.
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", int flags = 0,
                const char* group = "");
  void InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> items, int flags = 0,
                const char* group = "");
  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = 0, const char* group = "",
                const char* offText = "off", const char* onText = "on");

  // A text shown in place of the number for this exact value. Setting it again replaces it.
  void SetDisplayText(double value, const char* text);
  // The display text of value, or null.
  const char* GetDisplayText(double value) const;
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  // Reverse lookup: true and the value when text is one of the display texts.
  bool MapDisplayText(const char* text, double* value) const;

  // Clamp to the range and round to the step. NaN gives the default.
  double Constrain(double value) const;
  double ToNormalized(double nonNormalizedValue) const;
  double FromNormalized(double normalizedValue) const;

  // Constrains; the value before the call is kept as the previous value. NaN is ignored.
  void Set(double value);
  void SetNormalized(double normalizedValue);
  void SetToDefault() { Set(mDefault); }

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const { return static_cast<int>(Value()); }
  bool Bool() const { return Value() >= 0.5; }
  // The value is held constrained: it is not constrained again.
  double GetNormalized() const { return NormalizedOf(Value()); }
  double GetPrevious() const { return mPrevValue.load(std::memory_order_relaxed); }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  // Rises with every Set, whoever sets: the editor shows a parameter again when its count moved.
  uint32_t ChangeCount() const { return mChanges.load(std::memory_order_acquire); }

  // Text of the current value (or of value): display text first when asked, else the
  // number with the precision the step implies.
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const;
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  bool GetMeta() const { return mFlags & kFlagMeta; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }

private:
  // value already constrained.
  double NormalizedOf(double value) const;
  void Init(EParamType type, const char* name, double defaultVal, double minVal, double maxVal, double step,
            const char* label, int flags, const char* group, EParamUnit unit);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  int mFlags = 0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mStepDivisor = 1.0; // for rounding to the step; worked out once, as values are set by the million
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  std::atomic<double> mValue{0.0};
  std::atomic<double> mPrevValue{0.0};
  std::atomic<uint32_t> mChanges{0}; // lock-free: the audio thread sets values too
  std::vector<std::pair<double, std::string>> mDisplayTexts;
};
