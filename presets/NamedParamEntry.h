#pragma once
// One row of a named parameter table: the parameter's enum name, its index, its value type
// (2 integer-valued, 4 real-valued) and the print format of that type. A table ends with a row
// whose index is -1.
#include <cstdint>

inline constexpr int32_t kNamedParamInt = 2;
inline constexpr int32_t kNamedParamDouble = 4;

struct NamedParamEntry {
  const char* mEnumName;
  int32_t mParamIdx;
  int32_t mType;
  const char* mFormat;
};

// True when idx is listed in table (rows up to the terminating one).
bool NamedParamTableHas(const NamedParamEntry* table, int idx);

