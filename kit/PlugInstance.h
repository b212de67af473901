#pragma once
// The most derived class of every plug-in instance a binding creates: it starts the kit's
// background timer once the whole object exists and stops it before any part of it is
// destroyed, so the timer never calls into a half-built or half-destroyed plug-in.
#include <utility>

template <class Plug>
class PlugInstance final : public Plug
{
public:
  template <class... Args>
  explicit PlugInstance(Args&&... args)
    : Plug(std::forward<Args>(args)...)
  {
    this->StartBackgroundIdle();
  }
  ~PlugInstance() override { this->StopBackgroundIdle(); }
  PlugInstance(const PlugInstance&) = delete;
  PlugInstance& operator=(const PlugInstance&) = delete;
};
