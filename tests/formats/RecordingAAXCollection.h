/*
 * Records, in call order and as text, what code under test asks of an AAX collection and its
 * effect descriptors. The collection owns every descriptor it hands out, and each new one copies
 * mDescriptorFailOn, so a test sets that before NewDescriptor to make a chosen descriptor call
 * fail.
 */
#pragma once
// An AAX collection that records every description call in order, for tests.

#include "kit/AAX_ICollection.h"

#include <memory>
#include <string>
#include <vector>

class RecordingAAXDescriptor : public AAX_IEffectDescriptor
{
public:
  AAX_Result AddName(const char* name) override { return Record("AddName " + std::string(name)); }
  AAX_Result AddCategory(uint32_t category) override { return Record("AddCategory " + std::to_string(category)); }
  AAX_Result AddProcPtr(AAX_CreateProc proc, AAX_EProcPtrID procID) override
  {
    // The pointer itself is kept here, since the recorded text holds only the ID.
    mProcs.emplace_back(procID, proc);
    return Record("AddProcPtr " + std::to_string(procID));
  }
  AAX_Result AddAlgorithm(const AAX_SIPlugSetupInfo& setup) override
  {
    mAlgorithms.push_back(setup);
    return Record("AddAlgorithm");
  }

  std::vector<std::string> mCalls;
  std::vector<AAX_SIPlugSetupInfo> mAlgorithms;
  std::vector<std::pair<AAX_EProcPtrID, AAX_CreateProc>> mProcs;
  std::string mFailOn;  // a call that starts with this text fails

private:
  AAX_Result Record(std::string call)
  {
    // Prefix match: rfind from position 0 matches only at the start, so mFailOn "AddName" fails
    // "AddName Gain" but not "AddCategory 3". An empty mFailOn fails nothing, and a failing call
    // is still recorded.
    const bool fail = !mFailOn.empty() && call.rfind(mFailOn, 0) == 0;
    mCalls.push_back(std::move(call));
    return fail ? -20000 : AAX_SUCCESS;
  }
};

class RecordingAAXCollection : public AAX_ICollection
{
public:
  AAX_IEffectDescriptor* NewDescriptor() override
  {
    mCalls.push_back("NewDescriptor");
    // When refused, the request is still recorded but no descriptor is made.
    if (mRefuseDescriptor)
      return nullptr;
    // Through unique_ptr, each descriptor keeps its address when the vector grows, so returned
    // pointers stay valid while the collection lives.
    mDescriptors.push_back(std::make_unique<RecordingAAXDescriptor>());
    mDescriptors.back()->mFailOn = mDescriptorFailOn;
    return mDescriptors.back().get();
  }
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor*) override
  {
    mCalls.push_back("AddEffect " + std::string(effectID));
    return AAX_SUCCESS;
  }
  AAX_Result AddPackageName(const char* name) override
  {
    mCalls.push_back("AddPackageName " + std::string(name));
    return AAX_SUCCESS;
  }
  AAX_Result SetManufacturerName(const char* name) override
  {
    mCalls.push_back("SetManufacturerName " + std::string(name));
    return AAX_SUCCESS;
  }
  AAX_Result SetPackageVersion(uint32_t version) override
  {
    mCalls.push_back("SetPackageVersion " + std::to_string(version));
    return AAX_SUCCESS;
  }
  void Assert(const char* what) override { mAsserts.emplace_back(what); }

  std::vector<std::string> mCalls;
  std::vector<std::string> mAsserts;
  std::vector<std::unique_ptr<RecordingAAXDescriptor>> mDescriptors;
  bool mRefuseDescriptor = false;
  std::string mDescriptorFailOn;
};
