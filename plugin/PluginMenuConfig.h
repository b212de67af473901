#pragma once
// What the editor's plug-in menu button offers in this program: about, update check, manual,
// changelog, data folder, tooltips, GUI size and scale resets and the "Fixed GUI Scale" submenu.
#include "controls/IBInfoMenuVT.h"

class Orvalen3;

IBInfoMenuVT::Config MakePluginMenuConfig(Orvalen3& plug);
