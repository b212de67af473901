#pragma once
// The face of a plug-in that its editor and controls see: the parameters and the hooks
// through which controls report changes. An editor layer overrides the Send... calls to
// feed its controls.
#include "kit/IParam.h"
#include "kit/IPlugConstants.h"
#include "kit/WDL_PtrList.h"

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Null when idx is not a parameter index.
  IParam* GetParam(int paramIdx) const { return mParams.Get(paramIdx); }
  int NParams() const { return mParams.GetSize(); }

  // A parameter (or, for a plug-in's own controls, an action number) changed.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset);
  // Base behaviour: every parameter's value goes to the controls bound to it.
  virtual void OnUIOpen();
  virtual void OnUIClose();
  // Shows a value in the controls bound to the parameter; nothing without an editor.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  // A control changed a parameter: the value is set and, with callOnParamChange,
  // OnParamChange(paramIdx, kUI) follows. The plug-in base also tells the host.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue, bool callOnParamChange);
  // A control's drag begins or ends; the plug-in base brackets the host's automation with it.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx);

protected:
  WDL_PtrList<IParam> mParams;
};
