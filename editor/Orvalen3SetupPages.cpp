// The seven setup pages and their page selector.
#include "plugin/Orvalen3.h"

void Orvalen3::CreateSetupPages(IGraphics*) {}
