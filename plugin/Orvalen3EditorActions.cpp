// The editor's commands above the host parameters, the about box and the update check.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <string>

#include "controls/IBPresetMenuVT.h"
#include "controls/IGraphControl.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "editor/Orvalen3LayoutTable.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/Utf8.h"
#include "plugin/AboutText.h"
#include "plugin/HostTable.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "plugin/WebPages.h"
#include "presets/ColorSchemeFiles.h"

namespace
{
// Minimum editor width the size actions store.
constexpr int kBaseGuiWidth = 832;
// Height that both size actions can store. Only the reset uses it: the size-from-window action
// takes the window's height as it is, with no floor, while the width is held to at least
// kBaseGuiWidth.
constexpr int kBaseGuiHeight = 446;
// Longest preset name taken from a file name.
constexpr std::size_t kMaxPresetNameBytes = 259;

// The file selectors, in the order of mFileSelectorIdx.
enum EFileSelector
{
  // The enumerators count up from 0 and are used directly as indexes into mFileSelectorIdx, so
  // their order must match that array.
  kSelectorCsvExport,
  kSelectorLogExport,
  kSelectorReadoutLoad,
  kSelectorReadoutSave,
  kSelectorLoudnessMeterLoad,
  kSelectorLoudnessMeterSave,
  kSelectorPeakMeterLoad,
  kSelectorPeakMeterSave
};

// Returns null when there is no editor or when the control at idx is not a T, so callers only need
// one null check.
template <class T>
T* ControlAt(const Orvalen3& plug, int idx)
{
  IGraphics* g = plug.GetUI();
  return g ? dynamic_cast<T*>(g->GetControl(idx)) : nullptr;
}

// The path chosen in the selector's last dialog; empty without an editor or a choice.
std::string ChosenPath(const Orvalen3& plug, int selector)
{
  // The selector number becomes an index into mFileSelectorIdx. The control found there supplies
  // the path that its dialog stored.
  const auto* c = ControlAt<IVFileSelectorControlHiddenVT>(plug, plug.mFileSelectorIdx[std::size_t(selector)]);
  return c ? c->mFilePath.Get() : "";
}

// How a save may write that path: a file the user was not asked about is not replaced.
EFileWriteMode ChosenWriteMode(const Orvalen3& plug, int selector)
{
  const auto* c = ControlAt<IVFileSelectorControlHiddenVT>(plug, plug.mFileSelectorIdx[std::size_t(selector)]);
  // Without a selector control the mode falls back to kCreateNew.
  return c ? c->mWriteMode : EFileWriteMode::kCreateNew;
}

IBPresetMenuVT* PresetMenu(const Orvalen3& plug)
{
  IGraphics* g = plug.GetUI();
  // The preset menu is found by its layout tag, not through a stored index like the file
  // selectors.
  return g ? dynamic_cast<IBPresetMenuVT*>(g->GetControlWithTag(layout::kCtrlTagPresetMenu)) : nullptr;
}

// The last path component without its extension: "/p/Broadcast.vrs" gives "Broadcast", "/My.Presets/Loud"
// gives "Loud".
std::string PresetNameFromPath(const std::string& path)
{
  // Only '/' counts as a separator, so a path written with backslashes keeps its directories in
  // the name.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot counts only if it lies inside the last component. In "/My.Presets/Loud" the begin is 12
  // and the dot is at 3, so end becomes the path's size and the name is "Loud".
  const std::size_t end = dot != std::string::npos && dot >= begin ? dot : path.size();
  return utf8::TruncateBytes(std::string_view(path).substr(begin, end - begin), kMaxPresetNameBytes);
}

// GUI Scale of each "Fixed GUI Scale" choice; the first and last are the parameter's own limits.
constexpr std::array<double, 11> kFixedGuiScales = {0.0, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 0.0};
} // namespace

// Does nothing without an editor. It gathers the plug-in, host and channel facts into AboutFacts
// and shows the text that MakeAboutText builds in an OK box.
void Orvalen3::ShowAboutBox()
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  AboutFacts f;
  f.maker = GetMfrName();
  f.pluginName = GetPluginName();
  WDL_String version;
  GetPluginVersionStr(version);
  f.version = version.Get();
  // __DATE__ and __TIME__ are fixed when this file is compiled, not when the box opens.
  f.buildDate = __DATE__;
  f.buildTime = __TIME__;
  f.api = GetAPIStr();
  f.arch = GetArchStr();
  f.host = GetHostName(GetHost());
  f.inputsConnected = NChannelsConnected(kInput);
  f.outputsConnected = NChannelsConnected(kOutput);
  f.inputChannels = MaxNChannels(kInput);
  f.outputChannels = MaxNChannels(kOutput);
  f.latency = GetLatency();
  f.sampleRate = GetSampleRate();
  f.blockSize = GetBlockSize();
  g->ShowMessageBox(MakeAboutText(f), "About", EMsgBoxType::OK);
}

// Fills in the product name and version string for the general overload and ignores its result.
void Orvalen3::OpenUpdateCheckPage()
{
  WDL_String version;
  GetPluginVersionStr(version);
  OpenUpdateCheckPage(GetProductName(), version.Get(), kUpdateCheckPathFormat);
}

bool Orvalen3::OpenUpdateCheckPage(const char* product, const char* version, const char* urlFormat)
{
  IGraphics* g = GetUI();
  if (!g || !product || !version || !urlFormat)
    return false;
  // A page opens only when UpdateCheckAddress yields an address. Either way the mouse capture is
  // released afterwards.
  if (const auto address = UpdateCheckAddress(product, version, urlFormat))
    g->OpenURL(*address);
  g->ReleaseMouseCapture();
  return false;
}

// False when there is no editor.
bool Orvalen3::PopupMenuShowing() const { return GetUI() && GetUI()->IsPopupMenuOpen(); }

void Orvalen3::EnableTooltips(bool enable)
{
  // A restore may run on any of the host's threads; the refresh applies the switch on the editor's.
  if (!OnEditorThread())
  {
    mRefreshEditorDue = true;
    return;
  }
  // Reached only on the editor thread, so the editor can be changed directly.
  if (IGraphics* g = GetUI())
    g->EnableTooltips(enable);
}

void Orvalen3::HandleEditorAction(int action)
{
  switch (action)
  {
  // The about box and the update check are only requested through flags here, and only while an
  // editor exists. Without one the request is dropped.
  case kActionAbout:
    if (GetUI())
      mAboutRequested = true;
    break;
  case kActionCheckUpdate:
    if (GetUI())
      mUpdateCheckRequested = true;
    break;
  case kActionLoadPreset:
  case kActionSavePreset:
    // An empty menu path means nothing was chosen, and then neither a load nor a save happens. A
    // save names the preset after the file and writes with the menu's own write mode.
    if (const IBPresetMenuVT* menu = PresetMenu(*this); menu && menu->mFilePath.GetLength())
    {
      const WDL_String path = menu->mFilePath;
      if (action == kActionLoadPreset)
      {
        WDL_String name;
        _LoadPresetXML(*this, path, name, false, false, false, false, nullptr);
      }
      else
        ReportSaveFailure(path.Str(), SavePresetXML(*this, path, WDL_String(PresetNameFromPath(path.Get()).c_str()),
                                                    false, false, nullptr, menu->mWriteMode));
    }
    break;
  case kActionSaveDefaultPreset:
    // A failed default-preset save is reported against the path that DefaultPresetPath gives for
    // mFormatDataPath.
    if (GetUI())
      ReportSaveFailure(DefaultPresetPath(mFormatDataPath),
                        SaveDefaultPreset(*this, mFormatDataPath, false, false, nullptr));
    break;
  case kActionScanUserPresets:
    if (GetUI())
      ScanUserPresets();
    break;
  case kActionSizeFromWindow:
  case kActionResetGuiSize:
    if (const IGraphics* g = GetUI())
    {
      const bool fromWindow = action == kActionSizeFromWindow;
      // A 700-pixel-wide window stores 832, and a 900-pixel one stores 900. The reset stores 832
      // by 446.
      mGUIWidth = fromWindow ? std::max(g->Width(), kBaseGuiWidth) : kBaseGuiWidth;
      mGUIHeight = fromWindow ? g->Height() : kBaseGuiHeight;
      SetParamIntAndNotify(kGUIWidth, mGUIWidth);
      SetParamIntAndNotify(kGUIHeight, mGUIHeight);
      // The parameters clamp; the mirrors follow them so later changes compare against what is set.
      mGUIWidth = GetParam(kGUIWidth)->Int();
      mGUIHeight = GetParam(kGUIHeight)->Int();
      mEditorResizePending = true;
    }
    break;
  case kActionScaleFromWindow:
    if (const IGraphics* g = GetUI())
    {
      // The window is resized only when the parameter keeps a scale other than the one the window
      // is drawn at.
      ApplyGuiScale(g->GetDrawScale(), false);
      // "GUI Scale" holds the scale in steps: the window takes the step held, so that it opens again at
      // the size it has now.
      if (float(mGUIScale.load()) != g->GetDrawScale())
        mEditorResizePending = true;
    }
    break;
  case kActionResetGuiScale:
    if (GetUI())
      ApplyGuiScale(1.0, true);
    break;
  case kActionMinGuiScale:
    if (GetUI())
      ApplyGuiScale(GetParam(kGUIScale)->GetMin(), true);
    break;
  case kActionPrepareCsvExport:
  case kActionPrepareLogExport:
  {
    // Names the export file before the dialog opens, with "LMData" for the CSV and "Log" for the
    // log.
    const bool csv = action == kActionPrepareCsvExport;
    const int idx = mFileSelectorIdx[csv ? kSelectorCsvExport : kSelectorLogExport];
    if (auto* selector = ControlAt<IVFileSelectorControlHiddenVT>(*this, idx))
      selector->SetFileName(ExportFileNameNow(csv ? "LMData" : "Log").c_str());
    break;
  }
  case kActionExportCsv:
    // An empty path, from no editor or no choice, writes nothing and reports nothing.
    if (const std::string path = ChosenPath(*this, kSelectorCsvExport); !path.empty())
      ReportSaveFailure(path, ExportMeasurementCSV(WDL_String(path.c_str()), ChosenWriteMode(*this, kSelectorCsvExport)));
    break;
  case kActionExportLog:
    if (const std::string path = ChosenPath(*this, kSelectorLogExport); !path.empty())
      ReportSaveFailure(path, ExportMeasurementLog(WDL_String(path.c_str()), ChosenWriteMode(*this, kSelectorLogExport)));
    break;
  case kActionResetAlertsIL:
    // Each group clears only the state of its listed alerts. Only the peak group also clears the
    // held channel maxima.
    ResetAlerts({kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax}, false);
    break;
  case kActionResetAlertsSL:
    ResetAlerts({kAlertSLMin, kAlertSLMax}, false);
    break;
  case kActionResetAlertsML:
    ResetAlerts({kAlertMLMin, kAlertMLMax, kAlertDialogMin}, false);
    break;
  case kActionResetAlertsRange:
    ResetAlerts({kAlertLRAMin, kAlertLRADialMin, kAlertPLRMin, kAlertPSRMin}, false);
    break;
  case kActionResetAlertsPeak:
    ResetAlerts({kAlertPeakMax, kAlertTPMax}, true);
    break;
  case kActionLoadReadoutColors:
  case kActionLoadLoudnessMeterColors:
  case kActionLoadPeakMeterColors:
  case kActionSaveReadoutColors:
  case kActionSaveLoudnessMeterColors:
  case kActionSavePeakMeterColors:
  case kActionDefaultReadoutColors:
  case kActionDefaultLoudnessMeterColors:
  case kActionDefaultPeakMeterColors:
    // All nine colour actions share one table-driven handler.
    HandleColorSchemeAction(action);
    break;
  case kActionSetMarker:
  case kActionClearMarkers:
  {
    // The automatic export may be reading the marker bytes on the kit's thread.
    std::lock_guard<std::recursive_mutex> files(mLogFileLock);
    // Setting a marker marks only the newest live record, and does nothing on an empty log.
    // Clearing unmarks every record.
    LogRecordList::Reader live = mLogRecords.Read();
    if (action == kActionSetMarker)
    {
      if (live.Count() > 0)
        live.SetMarked(live.Count() - 1, 1);
    }
    else
      for (int32_t i = 0; i < live.Count(); ++i)
        live.SetMarked(i, 0);
    break;
  }
  case kActionStoreMemory:
  {
    // The stored copy is emptied first and then refilled in order. If AddCopy fails, copying
    // stops, so the store holds only the oldest records up to that point.
    std::lock_guard<std::recursive_mutex> files(mLogFileLock);
    mStoredLogRecords.Clear();
    const LogRecordList::Reader live = mLogRecords.Read();
    for (int32_t i = 0; i < live.Count(); ++i)
      if (!mStoredLogRecords.AddCopy(live[i]))
        break;
    break;
  }
  case kActionClearMemory:
  {
    std::lock_guard<std::recursive_mutex> files(mLogFileLock);
    mStoredLogRecords.Clear();
    break;
  }
  case kActionGraph:
    // The graph keeps the sub-command only while it reports.
    if (auto* graph = ControlAt<IGraphControl>(*this, mGraphControlIdx))
    {
      // GraphCommand returns 1 after a scroll change and 2 after a time-scale change. The graph
      // control is then given the new mirror value. Any other result leaves the control as it is.
      const int tell = GraphCommand(graph->mAction);
      if (tell == 1)
        graph->SetScroll(mGraphScroll);
      else if (tell == 2)
        graph->SetTimeScale(mGraphTimescale);
    }
    break;
  case kActionGuiScalePreset:
  {
    // The extra parameter's integer is the choice that FixedGuiScale turns into a scale.
    if (const IParam* fixed = GetExtraParam(kActionGuiScalePreset))
      ApplyGuiScale(FixedGuiScale(fixed->Int()), true);
    break;
  }
  default:
    break;
  }
}

// Returns 0 for no command and for the range commands. Every command other than kGraphActionNone
// marks the readouts and the graph as due, even when a range step is refused.
int Orvalen3::GraphCommand(int sub)
{
  if (sub == kGraphActionNone)
    return 0;
  int tell = 0;
  switch (sub)
  {
  case kGraphActionStop:
    // Stopping sets "Graph Scroll" to 0 and then copies back what the parameter holds.
    SetParamIntAndNotify(kGraphScroll, 0);
    mGraphScroll = GetParam(kGraphScroll)->Int();
    tell = 1;
    break;
  case kGraphActionLongerTime:
  case kGraphActionShorterTime:
  {
    const IParam& timescale = *GetParam(kGraphTimescale);
    // The unclamped step is briefly stored in the mirror. The clamped value is then set and the
    // mirror re-read, so at the maximum M a longer-time request settles back at M.
    const int wanted = timescale.Int() + (sub == kGraphActionLongerTime ? 1 : -1);
    mGraphTimescale = wanted;
    SetParamIntAndNotify(kGraphTimescale, std::clamp(wanted, int(timescale.GetMin()), int(timescale.GetMax())));
    mGraphTimescale = timescale.Int();
    tell = 2;
    break;
  }
  case kGraphActionRangeUp:
  case kGraphActionRangeDown:
  case kGraphActionWiderRange:
  case kGraphActionNarrowerRange:
  {
    // Rounds half up: -23.5 gives -23, and 12.4 gives 12.
    auto rounded = [this](int idx) { return std::floor(GetParam(idx)->Value() + 0.5); };
    const double max = GetParam(kMaxVal_lm)->Value(), min = GetParam(kMinVal_lm)->Value();
    mMaxValLm = rounded(kMaxVal_lm);
    mMinValLm = rounded(kMinVal_lm);
    const double top = 24.0, bottom = -96.0, narrowest = 12.0;
    double dMax = 0.0, dMin = 0.0;
    // The checks use the raw values, but the steps are added to the rounded mirrors. A span of
    // exactly 12, for example 0 to -12, refuses narrowing. A refused step leaves through the else,
    // so nothing is set and no refresh happens.
    if (sub == kGraphActionRangeUp && max < top)
      dMax = dMin = 1.0;
    else if (sub == kGraphActionRangeDown && min > bottom)
      dMax = dMin = -1.0;
    else if (sub == kGraphActionWiderRange && max < top && min > bottom)
      dMax = 1.0, dMin = -1.0;
    else if (sub == kGraphActionNarrowerRange && max - min > narrowest)
      dMax = -1.0, dMin = 1.0;
    else
      break;
    SetParamDoubleAndNotify(kMaxVal_lm, mMaxValLm + dMax, false);
    SetParamDoubleAndNotify(kMinVal_lm, mMinValLm + dMin, false);
    // Re-reads the mirrors so they hold what the parameters kept after the new values were set.
    mMaxValLm = rounded(kMaxVal_lm);
    mMinValLm = rounded(kMinVal_lm);
    RefreshEditor();
    break;
  }
  default:
    break;
  }
  mReadoutsDue = true;
  mGraphDue = true;
  return tell;
}

void Orvalen3::ApplyGuiScale(double scale, bool resize)
{
  // The mirror is set both before and after the parameter, so it ends at whatever value "GUI
  // Scale" actually keeps.
  mGUIScale = scale;
  SetParamDoubleAndNotify(kGUIScale, scale, false);
  mGUIScale = GetParam(kGUIScale)->Value();
  if (resize)
    mEditorResizePending = true;
}

double Orvalen3::FixedGuiScale(int choice) const
{
  const IParam* scale = GetParam(kGUIScale);
  const int last = int(kFixedGuiScales.size()) - 1;
  // Choice 0 and the last choice take the parameter's limits, so their table entries are never
  // read. Choices 1 to 9 come from the table, with 3 giving 1.25. Any out-of-range choice gives
  // the default.
  return choice == 0                    ? scale->GetMin()
         : choice == last               ? scale->GetMax()
         : choice > 0 && choice < last ? kFixedGuiScales[std::size_t(choice)]
                                        : scale->GetDefault();
}

int Orvalen3::FixedGuiScaleShown() const
{
  const IGraphics* g = GetUI();
  if (!g)
    return -1;
  // Within half a step of "GUI Scale": the window's scale is a float.
  const double tolerance = GetParam(kGUIScale)->GetStep() / 2;
  // The first choice within half a step wins. With a step of 0.05, a draw scale of 1.249 shows
  // choice 3. Without an editor, or with no choice near, the result is -1.
  for (int choice = 0; choice < int(kFixedGuiScales.size()); ++choice)
    if (std::abs(FixedGuiScale(choice) - g->GetDrawScale()) < tolerance)
      return choice;
  return -1;
}

void Orvalen3::ReportSaveFailure(const std::string& path, const WriteResult& result)
{
  // A successful result converts to true and produces no notice.
  if (result)
    return;
  // Only a save to a name that was free when chosen meets a file it may not replace.
  const std::string reason = result.Error() == std::errc::file_exists
                               ? "a file of that name appeared after it was chosen, and was left as it was"
                               : result.Reason();
  const std::string text = "Could not save \"" + path + "\": " + reason + ".";
  // On the editor thread the notice is shown at once. Elsewhere it is kept under mSaveNoticeLock
  // and flagged, and a later failure overwrites an earlier notice that has not yet been shown.
  if (IGraphics* g = OnEditorThread() ? GetUI() : nullptr)
  {
    g->ShowNotice(text);
    return;
  }
  std::lock_guard<std::mutex> lock(mSaveNoticeLock);
  mSaveNotice = text;
  mSaveNoticeDue = true;
}

void Orvalen3::ResetAlerts(std::initializer_list<int> alerts, bool channelPeaks)
{
  // The audio thread evaluates the alerts and holds the peaks; clear between two blocks.
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  // Alert numbers index mAlerts directly.
  for (int a : alerts)
    mAlerts[std::size_t(a)].ClearState();
  // Channel maxima are cleared for every channel up to kMaxChannels, but only when an engine
  // exists.
  if (channelPeaks && mEngine)
    for (int ch = 0; ch < kMaxChannels; ++ch)
      mEngine->ResetChannelMax(ch);
}

void Orvalen3::HandleColorSchemeAction(int action)
{
  struct Scheme
  {
    int load, save, reset; // action numbers
    int loadSelector, saveSelector;
    bool (*loadFile)(Orvalen3&, const char*);
    WriteResult (*saveFile)(const Orvalen3&, const char*, EFileWriteMode);
    void (*setDefaults)(Orvalen3&);
    int leadingParam; // pushed before the run, -1: none
    int firstParam, lastParam;
  };
  // Each scheme's parameters must form one contiguous run from firstParam to lastParam. Only the
  // readout scheme pushes one more parameter ahead of its run.
  static constexpr std::array<Scheme, 3> kSchemes = {{
    {kActionLoadReadoutColors, kActionSaveReadoutColors, kActionDefaultReadoutColors, kSelectorReadoutLoad,
     kSelectorReadoutSave, LoadReadoutColors, SaveReadoutColors, SetDefaultReadoutColors,
     kColor_BG_Readoutc, kColor_BG_ILc, kColor_Text_Peakc},
    {kActionLoadLoudnessMeterColors, kActionSaveLoudnessMeterColors, kActionDefaultLoudnessMeterColors,
     kSelectorLoudnessMeterLoad, kSelectorLoudnessMeterSave, LoadLoudnessMeterColors, SaveLoudnessMeterColors,
     SetDefaultLoudnessMeterColors, -1, kColor_MeterPeakLED_lmc, kColor_MeterSplit5_lmc},
    {kActionLoadPeakMeterColors, kActionSavePeakMeterColors, kActionDefaultPeakMeterColors, kSelectorPeakMeterLoad,
     kSelectorPeakMeterSave, LoadPeakMeterColors, SavePeakMeterColors, SetDefaultPeakMeterColors,
     -1, kColor_MeterPeakLED_pkc, kColor_MeterSplit5_pkc},
  }};
  // A save returns right after writing, and a load with no chosen path returns, and neither pushes
  // anything. An action that matches no scheme falls through the loop and does nothing.
  for (const Scheme& s : kSchemes)
  {
    if (action == s.save)
    {
      if (const std::string path = ChosenPath(*this, s.saveSelector); !path.empty())
        ReportSaveFailure(path, s.saveFile(*this, path.c_str(), ChosenWriteMode(*this, s.saveSelector)));
      return;
    }
    if (action == s.load)
    {
      const std::string path = ChosenPath(*this, s.loadSelector);
      if (path.empty())
        return;
      s.loadFile(*this, path.c_str());
    }
    else if (action == s.reset)
      s.setDefaults(*this);
    else
      continue;
    // Each parameter is set from the atomic integer mirror that its kParamTable entry points to,
    // so the host and the controls see the colours just loaded or reset.
    auto push = [this](int idx) { SetParamIntAndNotify(idx, (this->*kParamTable[idx].intMirror).load()); };
    if (s.leadingParam >= 0)
      push(s.leadingParam);
    for (int idx = s.firstParam; idx <= s.lastParam; ++idx)
      push(idx);
    RefreshEditor();
    return;
  }
}
