#include "kit/graphics/ShownSizes.h"

#include <algorithm>

void ShownSizes::Show(int width, int height, float scale) { mNow = Shown{width, height, scale}; }

void ShownSizes::BeginAsk(int width, int height, float scale)
{
  mBefore.push_back(mNow);
  if (mBefore.size() > kKept)
    mBefore.pop_front();
  mNow = Shown{width, height, scale};
  mAsking = true;
}

float ShownSizes::ScaleForHostSize(int width, int height, float current)
{
  const auto same = [&](const Shown& s) { return s.width == width && s.height == height; };
  if (same(mNow))
    return current;
  const auto held = std::find_if(mBefore.rbegin(), mBefore.rend(), same);
  if (held != mBefore.rend())
    return held->scale;
  if (mAsking)
    return mBefore.empty() || mBefore.back().scale == mNow.scale ? current : mBefore.back().scale;
  mBefore.clear();
  return current;
}
