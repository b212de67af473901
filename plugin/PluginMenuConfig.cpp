/*
 * Fills the plug-in menu button's configuration from the plug-in: fixed action and parameter ids,
 * its data folder, name, changelog address and extra parameters.
 */
#include "plugin/PluginMenuConfig.h"

#include "plugin/Orvalen3.h"
#include "plugin/WebPages.h"

IBInfoMenuVT::Config MakePluginMenuConfig(Orvalen3& plug)
{
  IBInfoMenuVT::Config c;
  c.mAboutAction = kActionAbout;
  c.mCheckUpdateAction = kActionCheckUpdate;
  c.mDataFolder = plug.mDataPath;
  c.mChangelogUrl.Set(ChangelogAddress().c_str());
  c.mPluginName = plug.GetPluginName();
  c.mTooltipsParam = kTooltips;
  c.mResetGuiSizeAction = kActionResetGuiSize;
  c.mResetGuiScaleAction = kActionResetGuiScale;
  c.mMinGuiScaleAction = kActionMinGuiScale;
  // The extra parameters are copied one by one into the config's vector, keeping their order.
  for (int i = 0; i < plug.mExtraParams.GetSize(); ++i)
    c.mExtraParams.push_back(plug.mExtraParams.Get(i));
  c.mExtraParamBase = plug.mExtraParamBase;
  return c;
}
