#pragma once
// The sizes an editor window showed, each with the scale it was drawn at. Some hosts do not give the
// window the size the editor asks for (one never shrinks a window below the size it first showed) and
// hand back a size the window held before, at once or at their next layout. The editor then shows that
// size as it was shown there, so a refused rescale leaves the scale it had.
#include <deque>

class ShownSizes
{
public:
  // The window shows this size (pixels) at this scale; the editor did not ask the host for it. A size
  // it showed before stays on record.
  void Show(int width, int height, float scale);
  // The editor asks the host for this size at this scale, until EndAsk: the size shown so far stays on
  // record.
  void BeginAsk(int width, int height, float scale);
  void EndAsk() { mAsking = false; }
  // The scale to show a size the host gives at: the one it was last shown at; for another answer to a
  // rescale, the scale before it; else the current one (a host's own resize keeps the scale). A size
  // the host chose itself starts the record anew.
  float ScaleForHostSize(int width, int height, float current);

private:
  struct Shown
  {
    int width = 0, height = 0;
    float scale = 1.f;
  };
  void Keep(const Shown& shown);

  static constexpr std::size_t kKept = 16;
  std::deque<Shown> mBefore;  // newest last
  Shown mNow;
  bool mAsking = false;
};
