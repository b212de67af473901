#include "kit/graphics/ShownSizes.h"

#include <algorithm>

void ShownSizes::Show(int width, int height, float scale)
{
  // A host may hand back the size it was asked for after one it held before (Ardour's layout runs
  // with the window's old size first): that size keeps the scale it was shown at.
  if (mNow.width > 0 && (mNow.width != width || mNow.height != height))
    Keep(mNow);
  mNow = Shown{width, height, scale};
}

void ShownSizes::BeginAsk(int width, int height, float scale)
{
  Keep(mNow);
  mNow = Shown{width, height, scale};
  mAsking = true;
}

void ShownSizes::Keep(const Shown& shown)
{
  mBefore.push_back(shown);
  if (mBefore.size() > kKept)
    mBefore.pop_front();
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
