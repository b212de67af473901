/*
 * Provides one fake VST 2.4 host per test process. The effect's calls enter through the static
 * Callback, which forwards them to the single object returned by Get; that object logs each call
 * and answers it by opcode. Tests read the log with Calls, filtered by opcode, and clear the log
 * and the transport with Reset. Every member function that touches the log or the time info holds
 * the one mutex, so calls from any effect thread and reads from the test are serialised. The free
 * Dispatch and FindParam helpers wrap the effect's dispatcher for tests that use this header.
 */
#pragma once
// A VST 2.4 host callback for tests: answers what a simple host answers and records what the effect
// tells it. One host per test process; tests reset it in their fixture.

#include "kit/vst2/VST2Interface.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// One logged host call; the pointer argument is not kept.
struct VST2HostCall
{
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

class VST2TestHost
{
public:
  static VST2TestHost& Get()
  {
    // Function-local static: built on first use, and the same object that Callback reaches.
    static VST2TestHost host;
    return host;
  }

  // Clears the log and rebuilds the time info from zero at 48 kHz and 120 BPM, with tempo and PPQ
  // position valid and the transport stopped.
  void Reset(std::string productName = "Orvalen3 Test Rig", int32_t vendorVersion = 1200)
  {
    std::lock_guard lock(mMutex);
    mProductName = std::move(productName);
    mVendorVersion = vendorVersion;
    mCalls.clear();
    mTime = {};
    mTime.sampleRate = 48000.0;
    mTime.tempo = 120.0;
    mTime.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid;
  }

  void SetPlaying(bool playing, double samplePos)
  {
    std::lock_guard lock(mMutex);
    mTime.samplePos = samplePos;
    // Sets or clears only the playing bit, so the tempo and PPQ flags set by Reset stay.
    mTime.flags = playing ? (mTime.flags | vst2::kVstTransportPlaying) : (mTime.flags & ~vst2::kVstTransportPlaying);
  }

  // Returns a filtered copy, so the caller can iterate it without the lock while the effect goes
  // on calling in.
  std::vector<VST2HostCall> Calls(int32_t opcode) const
  {
    std::lock_guard lock(mMutex);
    std::vector<VST2HostCall> out;
    for (const auto& c : mCalls)
      if (c.opcode == opcode)
        out.push_back(c);
    return out;
  }

  static intptr_t Callback(vst2::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
  {
    return Get().Answer(opcode, index, value, ptr, opt);
  }

private:
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
  {
    std::lock_guard lock(mMutex);
    // Each call is logged before it is answered, including opcodes that fall to the default answer
    // of 0.
    mCalls.push_back({opcode, index, value, opt});
    switch (opcode)
    {
      case vst2::audioMasterVersion: return vst2::kVstVersion;
      case vst2::audioMasterGetProductString:
        // strncpy does not terminate a name that fills the limit, so the last byte is zeroed to
        // cap it at kVstMaxProductStrLen - 1 characters.
        std::strncpy(static_cast<char*>(ptr), mProductName.c_str(), vst2::kVstMaxProductStrLen - 1);
        static_cast<char*>(ptr)[vst2::kVstMaxProductStrLen - 1] = 0;
        return 1;
      case vst2::audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Test Vendor");
        return 1;
      case vst2::audioMasterGetVendorVersion: return mVendorVersion;
      // Hands out the address of the member itself; it stays valid for the process, but Reset and
      // SetPlaying change what it holds.
      case vst2::audioMasterGetTime: return reinterpret_cast<intptr_t>(&mTime);
      case vst2::audioMasterGetSampleRate: return 48000;
      case vst2::audioMasterGetBlockSize: return 512;
      case vst2::audioMasterIOChanged: return 1;
      case vst2::audioMasterAutomate:
      case vst2::audioMasterBeginEdit:
      case vst2::audioMasterEndEdit: return 1;
      default: return 0;
    }
  }

  mutable std::mutex mMutex;
  std::string mProductName;
  int32_t mVendorVersion = 0;
  std::vector<VST2HostCall> mCalls;
  vst2::VstTimeInfo mTime{};
};

// The effect's dispatcher, with the usual defaults.
inline intptr_t Dispatch(vst2::AEffect* e, int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.f)
{
  return e->dispatcher(e, op, index, value, ptr, opt);
}

// The index of the parameter of that name, or -1.
inline int FindParam(vst2::AEffect* e, const char* name)
{
  for (int i = 0; i < e->numParams; ++i)
  {
    // Zeroed, so a name the effect leaves unwritten compares as empty and matches nothing but an
    // empty name.
    char buf[256] = {};
    Dispatch(e, vst2::effGetParamName, i, 0, buf);
    if (std::strcmp(buf, name) == 0)
      return i;
  }
  return -1;
}
