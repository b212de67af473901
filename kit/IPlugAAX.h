#pragma once
// The AAX binding's half that exists here: the effect description a host asks for when it registers
// the module, built from the plug-in's configuration. There is no AAX library to run an instance in.

#include "kit/AAX_ICollection.h"
#include "kit/Config.h"
#include "kit/MakePlug.h"

// What the description needs beyond the plug-in's configuration.
struct AAXDescription
{
  const Config* config = nullptr;  // the AAX build's configuration
  uint32_t category = AAX_ePlugInCategory_SoundField;
  AAX_CTypeID nativeTypeBase = 0;      // configuration i gets base + i
  AAX_CTypeID audioSuiteTypeBase = 0;  // configuration i gets base + i
  const char* effectID = "";
  const char* midiNodeName = "";
  AAX_CreateProc createEffect = nullptr;  // proc ID 0
  AAX_CreateProc createGUI = nullptr;     // proc ID 1 (IPlugAAXGUI::Create); null for no editor
};

class IPlugAAX
{
public:
  // What the effect's create procedure returns: a new plug-in instance made by the factory (an
  // IPlug the caller owns), or null.
  static void* Create(PlugFactory factory);
  // Describes the effect to the collection in the host's expected order. Returns the OR of all
  // step results (0 = success).
  static AAX_Result DescribeEffect(AAX_ICollection* collection, const AAXDescription& description);
  // Fills one algorithm configuration from its input and output channel counts.
  static AAX_SIPlugSetupInfo SetupInfo(const AAXDescription& description, int configIdx, int nIn, int nOut);
};
