#include "kit/graphics/ShownSizes.h"

#include <algorithm>

void ShownSizes::Show(int width, int height, float scale)
{
  // A host may hand back the size it was asked for after one it held before (Ardour's layout runs
  // with the window's old size first): that size keeps the scale it was shown at.
  if (mNow.width > 0 && (mNow.width != width || mNow.height != height))
    Keep(mNow);
  mNow = Shown{width, height, scale};
  // The first: the window opens. A host may give its frame a size of its own (one it kept from before)
  // at once.
  if (mFrameW == 0)
  {
    mFrameW = width;
    mFrameH = height;
    mEchoFramesLeft = kOpeningFrames;
  }
  // Grown into without an ask (a host that enlarged its frame): that is the size chosen now. A smaller
  // one may be a host's layout on its way back to the size asked for.
  if (width >= mChosen.width && height >= mChosen.height)
    mChosen = mNow;
}

void ShownSizes::BeginAsk(int width, int height, float scale)
{
  Keep(mNow);
  mNow = Shown{width, height, scale};
  mChosen = mNow;
  mAsking = true;
}

void ShownSizes::Keep(const Shown& shown)
{
  mBefore.push_back(shown);
  if (mBefore.size() > kKept)
    mBefore.pop_front();
}

bool ShownSizes::FrameKeptLarger(int width, int height)
{
  const bool chosen = width == mChosen.width && height == mChosen.height;
  // Larger than the size chosen, but no larger than the frame was, or the first answer to an opening or
  // an ask: the host keeps its frame (a frame it grows later beyond that is the user's and is followed).
  const bool kept = !chosen && width >= mChosen.width && height >= mChosen.height &&
                    (mEchoFramesLeft > 0 ||
                     (width <= std::max(mFrameW, mChosen.width) && height <= std::max(mFrameH, mChosen.height)));
  // Hosts that keep their frame echo the size asked for too: only their layout tells.
  if (chosen && mAsking)
    mEchoFramesLeft = kEchoFrames;
  else
  {
    mFrameW = width;
    mFrameH = height;
    mEchoFramesLeft = 0;
  }
  return kept;
}

void ShownSizes::FramePassed()
{
  if (mEchoFramesLeft > 0 && --mEchoFramesLeft == 0)
  {
    mFrameW = mChosen.width;
    mFrameH = mChosen.height;
  }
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
