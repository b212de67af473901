/*
 * Six threads make three instances each through MakePlug at the same moment, two threads per
 * plug-in API (AAX, VST2, VST3). The main thread then checks that every instance came out whole:
 * an Orvalen3 with 189 parameters, an editor width of 832 and a data folder on disk. Finally each
 * thread's instances are destroyed on a fresh thread of their own.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDataHome.h"
#include "kit/MakePlug.h"
#include "plugin/Orvalen3.h"

using PluginCreationConcurrency = TempDataHome;

TEST_F(PluginCreationConcurrency, InstancesFromSeveralThreadsAtOnce)
{
  constexpr int kThreads = 6;
  constexpr int kPerThread = 3;
  std::atomic<int> ready{0};
  std::vector<std::vector<std::unique_ptr<IPlug>>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      InstanceInfo info;
      info.mAPI = t % 3 == 0 ? kAPIAAX : t % 3 == 1 ? kAPIVST2 : kAPIVST3;
      // Each thread counts itself in and spins until all six have, so the MakePlug calls overlap
      // instead of running one after another.
      ++ready;
      while (ready.load() < kThreads)
        std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i)
        made[t].push_back(MakePlug(info));
    });
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t)
    for (auto& plug : made[t])
    {
      ASSERT_NE(plug, nullptr);
      auto* o = dynamic_cast<Orvalen3*>(plug.get());
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->NParams(), 189);
      EXPECT_EQ(o->GetParam(kGUIWidth)->Int(), 832);
      EXPECT_EQ(o->mGUIWidth.load(), 832);
      EXPECT_TRUE(std::filesystem::is_directory(o->mFormatDataPath.Get()));
    }
  // Instances are destroyed from other threads too.
  std::vector<std::thread> killers;
  for (int t = 0; t < kThreads; ++t)
    killers.emplace_back([&, t] { made[t].clear(); });
  for (auto& th : killers)
    th.join();
}
