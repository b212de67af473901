#include "engine/LogRecord.h"

#include <algorithm>
#include <iterator>

void LogRecord::ZeroPadding()
{
  std::fill(std::begin(mPad1), std::end(mPad1), uint8_t{0});
  std::fill(std::begin(mPad2), std::end(mPad2), uint8_t{0});
}
