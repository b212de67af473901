// The AAX effect description against a recording collection.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/RecordingAAXCollection.h"
#include "formats/SharedModule.h"
#include "kit/IPlug.h"
#include "kit/IPlugAAXGUI.h"
#include "plugin/AAXEffectDescription.h"

namespace
{
// The recording collection logs every call it gets as one string, so the whole registration
// sequence can be compared in one step, arguments included.
TEST(AAXDescription, RegistersInOrder)
{
  RecordingAAXCollection collection;
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  // The effect is added after the package name and before the manufacturer and version, and each
  // call appears exactly once.
  EXPECT_EQ(collection.mCalls,
            (std::vector<std::string>{"NewDescriptor", "AddPackageName Orvalen3", "AddEffect com.Vantrelo.aax.Orvalen3",
                                      "SetManufacturerName Vantrelo", "SetPackageVersion 196864"}));
  ASSERT_EQ(collection.mDescriptors.size(), 1u);
  const RecordingAAXDescriptor& d = *collection.mDescriptors[0];
  // The descriptor's own calls: name and category first, then one AddAlgorithm per channel
  // configuration (eight), then the two procedure pointers with IDs shown as 0 and 1.
  std::vector<std::string> expected{"AddName Orvalen3", "AddCategory 512"};
  expected.insert(expected.end(), 8, "AddAlgorithm");
  expected.push_back("AddProcPtr 0");
  expected.push_back("AddProcPtr 1");
  EXPECT_EQ(d.mCalls, expected);
  // An empty assert list means no call on the collection or the descriptor reported a failure.
  EXPECT_TRUE(collection.mAsserts.empty());
}

// The built module holds the description, though it exports nothing: its effect ID is in the file.
TEST(AAXDescription, TheModuleHoldsIt)
{
  // The whole module is read as raw bytes, so the effect ID string is found even though no symbol
  // leads to it.
  std::ifstream in(DeliverablePath("Orvalen3-aax.so"), std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("com.Vantrelo.aax.Orvalen3"), std::string::npos);
}

// One row per channel configuration; the char[5] fields hold a four-character code plus its
// terminating zero.
struct StemCase
{
  int config;
  AAX_EStemFormat stem;
  const char native[5];
  const char audioSuite[5];
};

TEST(AAXDescription, AlgorithmConfigurations)
{
  RecordingAAXCollection collection;
  GetEffectDescriptions(&collection);
  const auto& algorithms = collection.mDescriptors.at(0)->mAlgorithms;
  ASSERT_EQ(algorithms.size(), 8u);
  const StemCase cases[] = {{0, AAX_eStemFormat_Mono, "EFN1", "EFA1"},   {1, AAX_eStemFormat_Stereo, "EFN2", "EFA2"},
                            {2, AAX_eStemFormat_LCR, "EFN3", "EFA3"},    {3, AAX_eStemFormat_Quad, "EFN4", "EFA4"},
                            {4, AAX_eStemFormat_5_0, "EFN5", "EFA5"},    {5, AAX_eStemFormat_5_1, "EFN6", "EFA6"},
                            {6, AAX_eStemFormat_6_1, "EFN7", "EFA7"},    {7, AAX_eStemFormat_7_1_DTS, "EFN8", "EFA8"}};
  for (const StemCase& c : cases)
  {
    // Algorithms are indexed by configuration number, so the AddAlgorithm calls must come in
    // configuration order 0 to 7.
    const AAX_SIPlugSetupInfo& s = algorithms[static_cast<size_t>(c.config)];
    EXPECT_EQ(s.mInputStemFormat, c.stem) << c.config;
    EXPECT_EQ(s.mOutputStemFormat, c.stem) << c.config;
    EXPECT_EQ(s.mPluginID, AAX_FourCC(c.native)) << c.config;
    EXPECT_EQ(s.mAudioSuiteID, AAX_FourCC(c.audioSuite)) << c.config;
    // Manufacturer and product IDs are the same for every configuration.
    EXPECT_EQ(s.mManufacturerID, AAX_FourCC("VTQX"));
    EXPECT_EQ(s.mProductID, AAX_FourCC("VT65"));
    EXPECT_TRUE(s.mNeedsTransport);
    EXPECT_FALSE(s.mNeedsInputMIDI);
    EXPECT_FALSE(s.mNeedsOutputMIDI);
    EXPECT_EQ(s.mInputMIDINodeName, "Orvalen3 Midi");
    EXPECT_EQ(s.mOutputMIDINodeName, "Orvalen3 Midi");
    EXPECT_EQ(s.mInputMIDIChannelMask, 1u);
    EXPECT_EQ(s.mNumAuxOutputStems, 0);
    EXPECT_EQ(s.mLatency, 0);
    // Fields the description leaves alone keep their defaults.
    EXPECT_EQ(s.mGlobalMIDINodeName, "GlobalMIDI");
    EXPECT_EQ(s.mTransportMIDINodeName, "Transport");
    EXPECT_EQ(s.mMeterName, "Gain Reduction Meter");
    EXPECT_EQ(s.mNumMeters, 0);
  }
  // Counts just outside the eight configurations, 0 and 9, give no stem format.
  EXPECT_EQ(AAXStemFormatForChannels(9), AAX_eStemFormat_None);
  EXPECT_EQ(AAXStemFormatForChannels(0), AAX_eStemFormat_None);
}

TEST(AAXDescription, FailuresAreCollectedAndKeepTheEffectOut)
{
  RecordingAAXCollection refused;
  refused.mRefuseDescriptor = true;
  // When the collection refuses a descriptor, registration stops right after NewDescriptor, and a
  // null collection returns the same error code.
  EXPECT_EQ(GetEffectDescriptions(&refused), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(refused.mCalls, std::vector<std::string>{"NewDescriptor"});
  EXPECT_EQ(GetEffectDescriptions(nullptr), AAX_ERROR_NULL_OBJECT);

  // A failing configuration does not stop the later ones; the effect is not added, the package data is.
  RecordingAAXCollection failing;
  // Every AddAlgorithm call now fails, yet all eight are still made and each failure is recorded
  // as one assert; AddEffect then drops out of the collection's calls.
  failing.mDescriptorFailOn = "AddAlgorithm";
  EXPECT_NE(GetEffectDescriptions(&failing), AAX_SUCCESS);
  EXPECT_EQ(failing.mDescriptors.at(0)->mAlgorithms.size(), 8u);
  EXPECT_EQ(failing.mAsserts.size(), 8u);
  EXPECT_EQ(failing.mCalls, (std::vector<std::string>{"NewDescriptor", "AddPackageName Orvalen3",
                                                      "SetManufacturerName Vantrelo", "SetPackageVersion 196864"}));

  RecordingAAXCollection procFails;
  // Both AddProcPtr calls fail, giving two asserts and four collection calls, one fewer than the
  // five of a full registration.
  procFails.mDescriptorFailOn = "AddProcPtr";
  EXPECT_NE(GetEffectDescriptions(&procFails), AAX_SUCCESS);
  EXPECT_EQ(procFails.mAsserts.size(), 2u);
  EXPECT_EQ(procFails.mCalls.size(), 4u);
}

TEST(AAXDescription, CreateProcedureMakesAnAAXInstance)
{
  DataHome home;
  RecordingAAXCollection collection;
  GetEffectDescriptions(&collection);
  const auto& procs = collection.mDescriptors.at(0)->mProcs;
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_EQ(procs[0].first, kAAX_ProcPtrID_Create_EffectParameters);
  EXPECT_EQ(procs[1].first, kAAX_ProcPtrID_Create_EffectGUI);
  // Calling the first procedure creates the effect; the test takes ownership and reads the result
  // as an IPlug.
  std::unique_ptr<IPlug> plug(static_cast<IPlug*>(procs[0].second()));
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->GetAPI(), kAPIAAX);
  EXPECT_EQ(plug->MaxNChannels(kInput), 8);
  EXPECT_EQ(plug->GetHost(), 2);  // Pro Tools

  // The GUI face takes its effect and tells the editor's size; without a window it opens nothing.
  std::unique_ptr<IPlugAAXGUI> gui(static_cast<IPlugAAXGUI*>(procs[1].second()));
  ASSERT_NE(gui, nullptr);
  // The effect is passed to the GUI before GetViewSize, which reports the editor's 832 by 446
  // size.
  gui->SetEffect(plug.get());
  int w = 0, h = 0;
  ASSERT_TRUE(gui->GetViewSize(w, h));
  EXPECT_EQ(w, 832);
  EXPECT_EQ(h, 446);
  // With a null window there is nothing to open, and a timer tick afterwards must still go through
  // without a view.
  EXPECT_FALSE(gui->CreateViewContents(nullptr));
  gui->TimerWakeup();
}
} // namespace
