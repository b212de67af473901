// The meter view and the graph view.
#include "plugin/Orvalen3.h"

void Orvalen3::CreateMeterPanel(IGraphics*) {}
void Orvalen3::CreateGraphPanel(IGraphics*) {}
