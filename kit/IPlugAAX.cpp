/*
 * Builds the AAX description of an effect and creates instances for it. DescribeEffect names the
 * effect from each line of the configured plug-in name and parses the channel I/O string into
 * configurations. It adds one algorithm per configuration through SetupInfo, then registers
 * whichever create procedures are set. The effect itself is added only when every earlier step
 * succeeded. Create makes an instance through the plug-in factory and hands ownership to the host
 * as an untyped pointer.
 */
#include "kit/IPlugAAX.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/IPlugProcessor.h"

void* IPlugAAX::Create(PlugFactory factory)
{
  InstanceInfo info;
  info.mAPI = kAPIAAX;
  std::unique_ptr<IPlug> plug = TryMakePlug(factory, info);
  // A failed factory gives the host null.
  if (!plug)
    return nullptr;
  // Hosts of this interface are always the same one.
  plug->SetHost("ProTools", 0);
  // Ownership passes to the caller, so the unique_ptr no longer deletes the instance.
  return plug.release();
}

AAX_SIPlugSetupInfo IPlugAAX::SetupInfo(const AAXDescription& d, int configIdx, int nIn, int nOut)
{
  AAX_SIPlugSetupInfo setup;
  setup.mInputStemFormat = AAXStemFormatForChannels(nIn);
  setup.mOutputStemFormat = AAXStemFormatForChannels(nOut);
  setup.mManufacturerID = static_cast<AAX_CTypeID>(d.config->mfrID);
  setup.mProductID = static_cast<AAX_CTypeID>(d.config->uniqueID);
  // IDs are base plus index: with nativeTypeBase 100 and configIdx 2 the plug-in ID is 102, and
  // the AudioSuite ID follows the same rule.
  setup.mPluginID = d.nativeTypeBase + static_cast<AAX_CTypeID>(configIdx);
  setup.mAudioSuiteID = d.audioSuiteTypeBase + static_cast<AAX_CTypeID>(configIdx);
  setup.mNumAuxOutputStems = 0;
  setup.mLatency = 0;
  setup.mNeedsInputMIDI = false;
  setup.mInputMIDINodeName = d.midiNodeName;
  setup.mInputMIDIChannelMask = 1;
  setup.mNeedsOutputMIDI = false;
  setup.mOutputMIDINodeName = d.midiNodeName;
  setup.mOutputMIDIChannelMask = 1;
  // The plug-in reads the host's tempo, position and running state.
  setup.mNeedsTransport = true;
  return setup;
}

AAX_Result IPlugAAX::DescribeEffect(AAX_ICollection* collection, const AAXDescription& d)
{
  if (!collection || !d.config)
    return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor)
    return AAX_ERROR_NULL_OBJECT;

  AAX_Result result = AAX_SUCCESS;
  // One name per line of the plug-in name, up to the first empty line.
  const std::string names = d.config->pluginName ? d.config->pluginName : "";
  // With "Gain\nGn" the lines are "Gain" and "Gn"; start then passes the size and the loop ends.
  // An empty name or a trailing newline gives an empty line, which stops the loop.
  for (size_t start = 0; start <= names.size();)
  {
    // find returns npos when no newline remains, and min clamps that to the end of the string.
    const size_t end = std::min(names.find('\n', start), names.size());
    const std::string line = names.substr(start, end - start);
    if (line.empty())
      break;
    result |= descriptor->AddName(line.c_str());
    result |= collection->AddPackageName(line.c_str());
    start = end + 1;
  }
  result |= descriptor->AddCategory(d.category);

  std::vector<IOConfig> configs;
  int nIn = 0, nOut = 0, nInBuses = 0, nOutBuses = 0;
  // An invalid channel string leaves configs empty, so no algorithm is added.
  IPlugProcessor::ParseChannelIOStr(d.config->channelIOStr, configs, nIn, nOut, nInBuses, nOutBuses);
  for (size_t i = 0; i < configs.size(); ++i)
  {
    const AAX_SIPlugSetupInfo setup =
      SetupInfo(d, static_cast<int>(i), configs[i].NChansOnBusSAFE(kInput, 0), configs[i].NChansOnBusSAFE(kOutput, 0));
    const AAX_Result r = descriptor->AddAlgorithm(setup);
    if (r != AAX_SUCCESS)
      collection->Assert("channel configuration not described");
    result |= r;
  }

  // Procedures left null are skipped rather than registered, so an effect without a GUI procedure
  // has no editor.
  for (const auto& [proc, id] : {std::pair{d.createEffect, kAAX_ProcPtrID_Create_EffectParameters},
                                 std::pair{d.createGUI, kAAX_ProcPtrID_Create_EffectGUI}})
  {
    if (!proc)
      continue;
    const AAX_Result r = descriptor->AddProcPtr(proc, id);
    if (r != AAX_SUCCESS)
      collection->Assert("procedure not registered");
    result |= r;
  }

  // A failed step keeps the effect out; the package data is still set.
  if (result == AAX_SUCCESS)
    result |= collection->AddEffect(d.effectID, descriptor);
  result |= collection->SetManufacturerName(d.config->mfrName);
  result |= collection->SetPackageVersion(static_cast<uint32_t>(d.config->vendorVersion));
  return result;
}
