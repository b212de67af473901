/*
 * Describes the effect to the AAX host. It builds the plug-in's AAX configuration once, fills an
 * AAXDescription with category, type IDs, identifiers and constructors, and hands it to
 * IPlugAAX::DescribeEffect.
 */
#include "plugin/AAXEffectDescription.h"

#include "kit/IPlugAAX.h"
#include "kit/IPlugAAXGUI.h"
#include "kit/MakePlug.h"
#include "plugin/Orvalen3.h"

namespace
{
void* CreateEffect() { return IPlugAAX::Create(&MakePlug); }
} // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
  // Static, so the pointer stored in description stays valid after the function returns.
  static const Config config = Orvalen3::MakeConfig(kAPIAAX);
  AAXDescription description;
  description.config = &config;
  description.category = AAX_ePlugInCategory_SoundField;
  description.nativeTypeBase = AAX_FourCC("EFN1");
  description.audioSuiteTypeBase = AAX_FourCC("EFA1");
  description.effectID = "com.Vantrelo.aax.Orvalen3";
  description.midiNodeName = "Orvalen3 Midi";
  description.createEffect = &CreateEffect;
  description.createGUI = &IPlugAAXGUI::Create;
  return IPlugAAX::DescribeEffect(collection, description);
}
