#pragma once
// The sizes an editor window showed, each with the scale it was drawn at, and the host's frame around
// it. Some hosts do not give the window the size the editor asks for (one never shrinks a window below
// the size it first showed) and hand back a size the window held before, at once or at their next
// layout. A frame kept larger than the size the editor chose leaves the editor at that size, at the
// frame's top-left, with the rest of the frame the host's; a smaller size handed back (a refused
// growth) is shown as it was shown there, so a refused rescale leaves the scale it had.
#include <deque>

class ShownSizes
{
public:
  struct Shown
  {
    int width = 0, height = 0;
    float scale = 1.f;
  };

  // The window shows this size (pixels) at this scale; the editor did not ask the host for it. A size
  // it showed before stays on record. The first one is the host's frame too.
  void Show(int width, int height, float scale);
  // The editor asks the host for this size at this scale, until EndAsk: the size shown so far stays on
  // record.
  void BeginAsk(int width, int height, float scale);
  void EndAsk() { mAsking = false; }
  // The host gives its frame this size: true when that is only the frame kept larger than the size the
  // editor chose (a refused shrink), which the editor keeps (Chosen()).
  bool FrameKeptLarger(int width, int height);
  const Shown& Chosen() const { return mChosen; }
  // The scale to show a size the host gives at: the one it was last shown at; for another answer to a
  // rescale, the scale before it; else the current one (a host's own resize keeps the scale). A size
  // the host chose itself starts the record anew.
  float ScaleForHostSize(int width, int height, float current);
  // Once per frame: a size the host only echoed while it was asked, or the opening size, becomes its
  // frame when no size of its own followed within a few frames (it granted the size).
  void FramePassed();

private:
  void Keep(const Shown& shown);

  static constexpr std::size_t kKept = 16;
  static constexpr int kEchoFrames = 8;
  static constexpr int kOpeningFrames = 2;
  std::deque<Shown> mBefore;  // newest last
  Shown mNow;
  bool mAsking = false;
  // The size the user chose last (asked for, or a host's frame the editor grew into).
  Shown mChosen;
  int mFrameW = 0, mFrameH = 0;
  int mEchoFramesLeft = 0;
};
