// Idle-time refresh of the open editor: readouts, meters, graph and the look from the settings.
#include "plugin/Orvalen3.h"

void Orvalen3::RefreshEditor() {}
void Orvalen3::UpdateReadouts(bool) {}
void Orvalen3::UpdateMeterControls() {}
void Orvalen3::MarkGraphDirty() {}
void Orvalen3::ResetGraphView() {}
void Orvalen3::UpdateGraphSettings() {}
