#pragma once
// A host call that must come back: run on a thread of its own; one that has not returned in time fails
// the test, and as its thread waits for ever (inside libX11) the process cannot go on and ends there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Generous: a close takes milliseconds, a hang forever.
constexpr std::chrono::seconds kStepLimit{60};

inline void MustReturn(const std::string& what, const std::function<void()>& call)
{
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  std::thread t([&] {
    call();
    done.set_value();
  });
  if (returned.wait_for(kStepLimit) == std::future_status::ready)
  {
    t.join();
    return;
  }
  ADD_FAILURE() << what << " has not returned after " << kStepLimit.count() << " s: the host hangs";
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}
