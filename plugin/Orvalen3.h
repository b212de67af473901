#pragma once
// The plug-in class: one object per instance, owner of all instance state.
//
// Methods are split over files by concern so that each area can grow on its own:
// Orvalen3.cpp (construction, destruction, MakePlug), Orvalen3Params.cpp (InitDefaults,
// InitParams); processing, parameter changes, state and editor code add their own files.
// Data members are public: the mixins, the editor and the tests read them directly.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kit/IPlug.h"
#include "kit/WDL_Mutex.h"
#include "kit/WDL_PtrList.h"
#include "kit/WholeFileWrite.h"
#include "engine/LogRecordList.h"
#include "plugin/IExtPDCHandler.h"
#include "plugin/IMPlugPaths.h"
#include "plugin/Orvalen3Params.h"
#include "plugin/AudioPath.h"
#include "plugin/EngineRebuilder.h"
#include "editor/IExtGuiRePosHelper.h"
#include "editor/MeterReadings.h"
#include "editor/ReadoutControls.h"
#include "presets/IPresetStore.h"
#include "presets/IXMLParameters.h"
#include "presets/IXMLPreset.h"
#include "presets/ExportTake.h"
#include "presets/MeasurementExportSettings.h"

class IControl;
class IGraphics;

class Orvalen3 : public IPlug, public IMPlugPaths, public IExtPDCHandler, public IXMLPreset, public IXMLParameters,
                 public IExtGuiRePosHelper
{
public:
  explicit Orvalen3(const InstanceInfo& info);
  // The configuration handed to the kit in the build of that interface.
  static Config MakeConfig(EAPI api);
  ~Orvalen3() override;

  // Settings mirrors and label tables to their defaults.
  void InitDefaults();
  // The host parameters from the table with the mirrors as defaults, then the extra ones.
  void InitParams();
  // The parameter kept outside the host's list under action number idx, or null.
  IParam* GetExtraParam(int idx) const { return mExtraParams.Get(idx - mExtraParamBase); }
  // The host table.
  int LookUpHost(const char* name) const override;
  // Channels the build takes on each side: 8 as AAX, else 10.
  int ChannelLimit() const { return MaxNChannels(kInput); }

  // --- State and presets (presets/Orvalen3State.cpp, presets/Orvalen3Presets.cpp)
  bool SerializeState(IByteChunk& chunk) override;
  // The position after the form, or 0 when the chunk was not restored (nothing changed then).
  int UnserializeState(const IByteChunk& chunk, int startPos) override;
  size_t MaxStateBytes() const override;
  bool SerializePresetState(IByteChunk& chunk) override;
  bool WriteStateChunk(IByteChunk& chunk, bool withLogs = true);
  // filter: only the parameters of that table change (a preset picked in the editor); a host's
  // restore passes none.
  int ReadStateChunk(const IByteChunk& chunk, int startPos, const NamedParamEntry* filter = nullptr);
  int UnserializePreset(const IByteChunk& chunk, int startPos, bool filtered) override;
  // "Init" and the fifty factory presets; host slot 0 takes "Init".
  void CreateFactoryPresets();
  // As the preset menu does: through host slot 0; filtered applies only kPresetParamTable.
  bool ApplyPreset(const IPreset& preset, bool filtered);
  // A factory or user preset by name, or null.
  const IPreset* FindPreset(const char* name) const;
  void MakePresetFromXMLFile(IPreset* preset, const WDL_String& path, bool filtered);
  // Rebuilds the user preset list from the preset files in the data folder.
  void ScanUserPresets();
  // Every settings mirror takes its parameter's current value.
  void CopyParamsToMirrors();
  IPresetStore mPresetStore;
  // Replaces both logs with the records of a state chunk (224 bytes each); records with
  // fields the measurement cannot have written are dropped. Returns how many were dropped.
  uint64_t RestoreLogs(std::span<const uint8_t> liveRecords, std::span<const uint8_t> storedRecords);
  // What the last state restore could not take in: a log section cut short, records missing
  // from it or dropped as unsound. Empty when the restore took everything.
  struct RestoreShortfall
  {
    bool logCut = false;
    uint64_t missingRecords = 0;
    uint64_t droppedRecords = 0;
  };
  RestoreShortfall LastRestoreShortfall() const { return mRestoreShortfall; }
  // One line for a reader, or an empty text when nothing fell short.
  static std::string DescribeShortfall(const RestoreShortfall& s);

  // --- Measurement logs: the live log and the stored copy (the graph's memory curve)
  LogRecordList mLogRecords;
  LogRecordList mStoredLogRecords;

  // --- Set-up and timing
  WDL_Mutex mProcessLock;
  // Serialises the work that reads or replaces the logs as a whole and writes files: exports
  // (by hand and automatic), state save and restore. Never taken on the audio thread, and never
  // while holding mProcessLock.
  std::recursive_mutex mLogFileLock;
  std::atomic<double> mDSPSampleRate{0.0};
  // The host's rate cannot be measured: nothing is measured, the audio passes untouched.
  std::atomic<bool> mRateUnsupported{false};
  // The host resets after its settings and before any audio: until then no engine is built
  // (a rebuild asked for meanwhile waits for that reset).
  std::atomic<bool> mEngineBuildDeferred{false};
  std::atomic<int> mDSPBlockSize{0};
  std::atomic<int> mDSPLatency{0};
  double mGUIFrameRate = 60.0;

  // --- Request flags: raised on any thread, cleared and served by OnIdle
  std::atomic<bool> mReadoutsDue{false};
  std::atomic<bool> mGraphDue{false};
  std::atomic<bool> mOutputParamsDue{false};
  std::atomic<bool> mAutoExportDue{false};
  std::atomic<bool> mGraphResetDue{false};
  std::atomic<bool> mEditorResizePending{false};
  std::atomic<bool> mAboutRequested{false};
  std::atomic<bool> mUpdateCheckRequested{false};
  std::atomic<bool> mTransportRunning{false};
  std::atomic<bool> mMeasuring{false};

  // --- Editor bookkeeping
  bool mUIOpen = false;
  bool mLayoutDone = false;
  bool mControlsCreated = false;

  // --- Editor control indices in the open editor (written by the layout, the panels and the
  // setup pages; stale once the window closes, until the next layout)
  int mUpdateIconIdx = -1;
  int mPreGainTextIdx = -1;
  int mTargetTextIdx = -1;
  int mCeilingTextIdx = -1;
  int mReadoutFrameIdx = -1;
  // 0, 1: the export file selectors; 2 to 7: the colour-file selectors of the setup pages.
  std::array<int, 8> mFileSelectorIdx{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<ReadoutControls, kNumReadouts> mReadouts{};
  std::array<int, 16> mMeterControls{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int mGraphPanelIdx = -1;
  int mGraphControlIdx = -1;
  int mPageSelectorIdx = -1;
  std::vector<int> mMeterGroup;
  std::vector<int> mGraphGroup;
  std::array<std::vector<int>, 7> mSetupPageGroups;

  // Attaches a control to the open editor and returns its index.
  int AttachControlIndex(IGraphics* g, std::unique_ptr<IControl> control, int tag = -1,
                         const std::string& group = "");
  // The index of the open editor's last control.
  int GetLastControlIndex(IGraphics* g) const;

  // --- Editor: window, layout and repositioning (editor/Orvalen3Layout.cpp)
  // First run on a new editor creates every control; later runs (after a resize) only move them.
  void LayoutEditor(IGraphics* g);
  // The editor for the current size, scale and layout; null when this instance shows no editor.
  std::unique_ptr<IGraphics> MakeGraphics();
  // "GUI Width" in the full layout, the left strip's width in the compact one.
  int EditorWindowWidth() const;
  // Moves the controls of g for the current "GUI Width" and "GUI Height".
  void RepositionControls(IGraphics* g);
  // The frame and the six readouts, in creation order of their kinds of control.
  void CreateReadouts(IGraphics* g);


  // --- Editor: meter and graph views (editor/Orvalen3Panels.cpp)
  void CreateMeterPanel(IGraphics* g);
  void CreateGraphPanel(IGraphics* g);
  // Hide or show every control of one view group in the open editor; nothing while it is closed.
  void HideMeterGroup(bool hide);
  void HideGraphGroup(bool hide);
  void HideSetupPageMain1(bool hide);
  void HideSetupPageMain2(bool hide);
  void HideSetupPageAlerts1(bool hide);
  void HideSetupPageAlerts2(bool hide);
  void HideSetupPageGui1(bool hide);
  void HideSetupPageGui2(bool hide);
  void HideSetupPageMisc(bool hide);
  void HideControlGroup(const std::vector<int>& group, bool hide);


  // --- Editor: setup pages (editor/Orvalen3SetupPages.cpp)
  void CreateSetupPages(IGraphics* g);


  // --- Editor: readout, meter and graph refresh, refresh from settings (editor/Orvalen3Refresh.cpp)
  // The open editor with its controls; RefreshEditor runs before the layout has finished.
  bool EditorControlsReady() const;
  // The readings copied from the engine under mProcessLock, if the lock was free; false leaves
  // the refresh to the next idle tick rather than wait for the audio thread.
  bool TakeMeterReadings(MeterReadings& readings);
  void SetReadoutText(int controlIdx, double value, double reference, double floor, bool hasData, const char* unit,
                      int decimals);
  void SetAlertLED(int controlIdx, LoudnessAlert& alert, int mode, bool hasData);
  void SetMinMaxAlertLED(int controlIdx, LoudnessAlert& lower, int lowerMode, LoudnessAlert& upper, int upperMode,
                         bool hasData);
  void SetControlValueIfChanged(int controlIdx, double value);
  // Which view is visible: setup page, graph or meters.
  void ShowSelectedView();
  void RefreshReadoutLabels();
  void RefreshReadoutColors();
  void RefreshMeterStyles();
  void RefreshGraphStyle();
  // Editor refreshes asked for on another thread than the editor's wait for the idle tick.
  std::atomic<bool> mGraphSettingsDue{false};
  // The thread that created the instance (the host's main thread): engine rebuilds asked for on
  // any other thread go to the engine worker.
  const std::thread::id mMainThread = std::this_thread::get_id();


  // --- Editor actions, plug-in menu, about box, update check (plugin/Orvalen3EditorActions.cpp)
  // Opens the maker's version-check page: urlFormat is the path behind the maker's address with
  // "%s" for product and version. Always false (nothing to report to the caller).
  bool OpenUpdateCheckPage(const char* product, const char* version, const char* urlFormat);
  // GUI Scale and its mirror; resize raises the editor-resize request.
  void ApplyGuiScale(double scale, bool resize);
  // "GUI Scale" of a "Fixed GUI Scale" choice, and the choice of the scale the editor shows (-1: none).
  double FixedGuiScale(int choice) const;
  int FixedGuiScaleShown() const;
  // Clears the alert records' state (settings stay); channelPeaks also drops the channels' peak holds.
  void ResetAlerts(std::initializer_list<int> alerts, bool channelPeaks);
  void HandleColorSchemeAction(int action);
  // Tells the user that path could not be saved and why: in the editor at once on its thread,
  // otherwise at the next idle tick with the editor open. Passes a success by.
  void ReportSaveFailure(const std::string& path, const WriteResult& result);
  // The last save failure reported off the editor's thread, waiting for the editor.
  std::mutex mSaveNoticeLock;
  std::string mSaveNotice;
  std::atomic<bool> mSaveNoticeDue{false};
  // The history graph's sub-command: scroll, timescale and level-axis changes on the parameters.
  // Returns what the graph control must be told: 1 its scroll run, 2 its timescale, else 0.
  int GraphCommand(int subCommand);


  // --- Parameters outside the host's list ("Fixed GUI Scale"), addressed from mExtraParamBase
  WDL_PtrList<IParam> mExtraParams;
  int mExtraParamBase = -1;

  // --- Label tables (InitDefaults)
  const char* mUnitLabels[5] = {};
  const char* mUnitLabelsAlt[5] = {};
  const char* mTruePeakLabel = "";
  const char* mPeakLabels[2] = {};
  const char* mRangeLabels[3] = {};
  const char* mRangeDialLabels[3] = {};

  // --- Settings mirror: one member per steering parameter, named after its enum name
  // (kGate_mode gives mGateMode). Written by parameter handling, read on every thread.
  std::atomic<double> mGUIScale{0.0};
  std::atomic<int> mGUIWidth{0};
  std::atomic<int> mGUIHeight{0};
  std::atomic<int> mTooltips{0};
  std::atomic<int> mGUILayout{0};
  std::atomic<int> mDisplayMode{0};
  std::atomic<int> mSetup{0};
  std::atomic<int> mSetupPage{0};
  std::atomic<int> mSync{0};
  std::atomic<int> mMeterReset{0};
  std::atomic<int> mPlay{0};
  std::atomic<int> mWriteAutomationData{0};
  std::atomic<double> mPreGain{0.0};
  std::atomic<int> mMatchIL{0};
  std::atomic<int> mMatchSL{0};
  std::atomic<int> mMatchML{0};
  std::atomic<double> mLoudnessTarget{0.0};
  std::atomic<double> mPeakLimit{0.0};
  std::atomic<int> mEnableLimiter{0};
  std::atomic<int> mGateMode{0};
  std::atomic<double> mSLIntWindow{0.0};
  std::atomic<double> mMLIntWindow{0.0};
  std::atomic<int> mChannelConfig{0};
  std::atomic<int> mChannelRouting{0};
  std::atomic<int> mUnitMode{0};
  std::atomic<double> mRefOffset{0.0};
  std::atomic<int> mWFilterMode{0};
  std::atomic<double> mWFilterLCFreq{0.0};
  std::atomic<int> mWFilterLCSlope{0};
  std::atomic<double> mWFilterHCFreq{0.0};
  std::atomic<int> mWFilterHCSlope{0};
  std::atomic<int> mLRangeMode{0};
  std::atomic<int> mTruePeakMode{0};
  std::atomic<int> mTimerMode{0};
  std::atomic<double> mMaxValLm{0.0};
  std::atomic<double> mMeterSplitLmVal1{0.0};
  std::atomic<double> mMeterSplitLmVal2{0.0};
  std::atomic<double> mMeterSplitLmVal3{0.0};
  std::atomic<double> mMeterSplitLmVal4{0.0};
  std::atomic<double> mMinValLm{0.0};
  std::atomic<int> mScaleLabelModeLm{0};
  std::atomic<int> mColorMeterPeakLEDLmc{0};
  std::atomic<int> mColorMeterSplit1Lmc{0};
  std::atomic<int> mColorMeterSplit2Lmc{0};
  std::atomic<int> mColorMeterSplit3Lmc{0};
  std::atomic<int> mColorMeterSplit4Lmc{0};
  std::atomic<int> mColorMeterSplit5Lmc{0};
  std::atomic<double> mMaxValPk{0.0};
  std::atomic<double> mMeterSplitPkVal1{0.0};
  std::atomic<double> mMeterSplitPkVal2{0.0};
  std::atomic<double> mMeterSplitPkVal3{0.0};
  std::atomic<double> mMeterSplitPkVal4{0.0};
  std::atomic<double> mMinValPk{0.0};
  std::atomic<int> mScaleLabelModePk{0};
  std::atomic<int> mColorMeterPeakLEDPkc{0};
  std::atomic<int> mColorMeterSplit1Pkc{0};
  std::atomic<int> mColorMeterSplit2Pkc{0};
  std::atomic<int> mColorMeterSplit3Pkc{0};
  std::atomic<int> mColorMeterSplit4Pkc{0};
  std::atomic<int> mColorMeterSplit5Pkc{0};
  std::atomic<int> mColorBGReadoutc{0};
  std::atomic<int> mColorBGILc{0};
  std::atomic<int> mColorLabelILc{0};
  std::atomic<int> mColorBGIILc{0};
  std::atomic<int> mColorTextILc{0};
  std::atomic<int> mColorBGSLc{0};
  std::atomic<int> mColorLabelSLc{0};
  std::atomic<int> mColorBGISLc{0};
  std::atomic<int> mColorTextSLc{0};
  std::atomic<int> mColorBGMLc{0};
  std::atomic<int> mColorLabelMLc{0};
  std::atomic<int> mColorBGIMLc{0};
  std::atomic<int> mColorTextMLc{0};
  std::atomic<int> mColorBGTimec{0};
  std::atomic<int> mColorLabelTimec{0};
  std::atomic<int> mColorBGITimec{0};
  std::atomic<int> mColorTextTimec{0};
  std::atomic<int> mColorBGRangec{0};
  std::atomic<int> mColorLabelRangec{0};
  std::atomic<int> mColorBGIRangec{0};
  std::atomic<int> mColorTextRangec{0};
  std::atomic<int> mColorBGPeakc{0};
  std::atomic<int> mColorLabelPeakc{0};
  std::atomic<int> mColorBGIPeakc{0};
  std::atomic<int> mColorTextPeakc{0};
  std::atomic<int> mExportDecimalFormat{0};
  std::atomic<int> mExportCSVSeparator{0};
  std::atomic<int> mAutoExportLogCSV{0};
  std::atomic<int> mCSVExportIL{0};
  std::atomic<int> mCSVExportSL{0};
  std::atomic<int> mCSVExportML{0};
  std::atomic<int> mCSVExportLRA{0};
  std::atomic<int> mCSVExportPxR{0};
  std::atomic<int> mCSVExportTP{0};
  std::atomic<int> mCSVExportPK{0};
  std::atomic<int> mCSVExportSLMAX{0};
  std::atomic<int> mCSVExportMLMAX{0};
  std::atomic<int> mCSVExportLRALOW{0};
  std::atomic<int> mCSVExportLRAHIG{0};
  std::atomic<int> mCSVExportTPMAX{0};
  std::atomic<int> mCSVExportPKMAX{0};
  std::atomic<int> mCSVExportAlertLM{0};
  std::atomic<int> mCSVExportAlertLRA{0};
  std::atomic<int> mCSVExportTPOVER{0};
  std::atomic<int> mCSVExportPKOVER{0};
  std::atomic<int> mCSVExportMARKED{0};
  std::atomic<int> mCSVExportDIALPRESENT{0};
  std::atomic<int> mGraphTimescale{0};
  std::atomic<int> mGraphScroll{0};
  std::atomic<int> mGraphIL{0};
  std::atomic<int> mGraphSL{0};
  std::atomic<int> mGraphML{0};
  std::atomic<int> mGraphLRA{0};
  std::atomic<int> mGraphAlertLM{0};
  std::atomic<int> mGraphAlertPeak{0};
  std::atomic<int> mGraphLoudnessTarget{0};
  std::atomic<int> mGraphAlertRange{0};
  std::atomic<int> mGraphDialogPresence{0};
  std::atomic<int> mGraphStore{0};
  std::atomic<int> mDistributionDisplayMode{0};
  std::atomic<int> mGraphPLR{0};
  std::atomic<int> mGraphPSR{0};
  std::atomic<int> mOnlineUpdateCheck{0};
  std::atomic<int> mMeasurementMode{0};

  // --- Audio path: block processing, DSP set-up, host hooks, output parameters
  // (Orvalen3Process.cpp, Orvalen3DSP.cpp, Orvalen3Hooks.cpp, Orvalen3Output.cpp)
  void ProcessBlock(sample** inputs, sample** outputs, int nFrames) override;
  void ProcessMeasurement(sample** inputs, sample** outputs, int nFrames, int nInputs, int nOutputs);
  void OnReset() override;
  void OnActivate(bool active) override;
  bool IsSampleRateSupported(double sampleRate) const override;
  // Host GUI thread: latency, the output parameters where the host wants them there, editor work.
  void OnIdle() override;
  // The kit's thread: log storage, retired engines, output parameters, the automatic export.
  void OnBackgroundIdle() override;
  // Tells the host of a latency the DSP now has. From the host's idle calls; from the kit's
  // thread only once the host has sent none for kHostIdleGrace (Ardour sends none while the
  // editor is closed, and the limiter's delay would go uncompensated).
  void ReportPendingLatency(bool fromHostIdle);
  static constexpr std::chrono::milliseconds kHostIdleGrace{100};
  std::mutex mLatencyReportMutex;
  std::atomic<std::chrono::steady_clock::rep> mLastHostIdle{0};
  void ServeOutputParams();
  void OnUIOpen() override;
  void OnUIClose() override;
  void InitDSP(bool keepLogs = false);
  void ResetMeasurement(bool keepLiveLog = false);
  // The latency the DSP chain adds with the current settings.
  int DSPLatencyRule() const;
  void ReportLatency(int latency);
  void PublishOutputParams();
  // With remember, through mPublishedOutputs (its lock held).
  void SetOutputParam(int paramIdx, double value, bool remember = false);
  // Each output parameter's last published value (its bits) and normalised form: most values
  // repeat from one publication to the next. Two threads may publish at once while a host
  // switches where it takes changes; the one that finds the lock taken works them out afresh.
  struct PublishedOutput
  {
    uint64_t bits = 0;
    double normalized = 0.0;
    bool valid = false;
  };
  std::mutex mPublishedOutputsLock;
  std::array<PublishedOutput, kOut_PeakTP_Max_Alert - kOut_IL + 1> mPublishedOutputs{};

  // Parameter changes (Orvalen3ParamChange.cpp).
  // Changes made while one lives (a restore, a preset, several settings) rebuild the engine
  // once, when it ends, instead of once per measurement setting. On other threads (a host that
  // restores state elsewhere) it does nothing: their changes only ask the engine worker.
  class ReinitBatch
  {
  public:
    explicit ReinitBatch(Orvalen3& plug);
    ~ReinitBatch();
    ReinitBatch(const ReinitBatch&) = delete;
    ReinitBatch& operator=(const ReinitBatch&) = delete;

  private:
    Orvalen3& mPlug;
    const bool mOnMainThread;
  };
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override;
  // The plug-in's own change of a parameter: host and controls hear of it, OnParamChange does not run.
  void SetParamIntAndNotify(int paramIdx, int value);
  void SetParamDoubleAndNotify(int paramIdx, double value, bool normalized);
  void HandleParamChange(int paramIdx, EParamSource source);
  // Copies the parameter into its mirror; true when the mirror changed.
  bool StoreMirror(int paramIdx);
  // Rebuilds the engine and the weighting filters for the current settings: at once on the main
  // thread, else (the audio thread, or another of the host's) by the engine worker, to be taken
  // over at the start of a later block.
  void ReinitUnderLock();
  // Inside a ReinitBatch the rebuild waits for the batch's end; else it runs at once.
  void RequestReinit();
  void ResetUnderLock();
  void Match(int paramIdx, EParamSource source);
  // Re-reads the alert group of a Mode, Level or Period parameter; true when the editor wants a refresh.
  bool ReReadAlertGroup(int paramIdx);
  void ConfigureLimiter(bool reset);
  void ParamChangeTail();
  // The settings the next engine is built for.
  EngineSetup CurrentEngineSetup() const;
  // Swaps in the engine and filters of a build unless a later one is in place; the replaced ones
  // go to the worker to be freed. The caller holds mProcessLock.
  void InstallBuild(std::unique_ptr<EngineBuild> build);
  // The audio thread's take-over of a finished build, at a block boundary. Never waits.
  void TakeReadyBuild();
  // Kinds and the Mode, Level and Period of all fifteen alerts from the parameters.
  void ReadAllAlertSettings();
  void ReadAlertSettings(int alert);
  void FillLogRecord(LogRecord& record, int frameOffset) const;

  // Editor and export work that the idle tick serves; placeholders until those land
  // (editor/Orvalen3Layout.cpp, editor/Orvalen3Refresh.cpp, plugin/Orvalen3EditorActions.cpp).
  // Virtual so tests can watch the order of the idle steps.
  virtual void RefreshEditor();
  virtual void AutoExportMeasurement();
  virtual void ResizeEditor();
  virtual void ShowAboutBox();
  virtual void OpenUpdateCheckPage();
  virtual void UpdateReadouts(bool measuring);
  virtual void UpdateMeterControls();
  virtual void MarkGraphDirty();
  virtual void ResetGraphView();
  virtual void UpdateGraphSettings();
  virtual void EnableTooltips(bool enable);
  // Editor actions above the host parameters.
  virtual void HandleEditorAction(int action);
  virtual bool PopupMenuShowing() const;
  // The active byte of alert record idx (0 or 1).
  int AlertActive(int idx) const;

  // What one block reads from the settings, taken once per block.
  struct ProcessSettings
  {
    bool play = false;
    bool limiter = false;
    bool dial = false;
    bool leqM = false;
    double gain = 1.0;
    const ChannelConfig* config = nullptr;
    int peakMode = 0;
    int nEnabled = 0;
    const double* weights = nullptr; // channel weights of the routing row, or none
  };
  ProcessSettings CurrentProcessSettings() const;
  void ProcessSamples(sample** inputs, sample** outputs, int offset, int nFrames, int nInputs, int nOutputs,
                      const ProcessSettings& settings, bool measuring);
  void LimitFrame(double* frame, int nEnabled);
  bool LogIsEmpty() const;
  // Records in the live log.
  long long LiveLogSize() const;
  void ClearLiveLog();
  // Both logs, as the DSP set-up does.
  void ClearLogs();
  // The 100 ms step: alerts, one log record, the interval peaks start again.
  void RunLogStep(int frameOffset);

  std::unique_ptr<LoudnessEngine> mEngine;
  // The main thread's ReinitBatch: only that thread reads or writes these.
  int mReinitBatchDepth = 0;
  bool mReinitPending = false;
  // The sample and true peak of the last whole 100 ms interval, published while the next one
  // has no audio yet (audio thread, under mProcessLock).
  double mLastIntervalPeak = -144.0;
  double mLastIntervalTruePeak = -144.0;
  bool mIntervalEmpty = false;
  std::array<WeightingFilter, kMaxChannels> mWeightingFilters;
  // Under mProcessLock: the generation of the build in place and the weighting it filters by.
  uint64_t mEngineGeneration = 0;
  int mFilterModeInUse = 0;
  // The audio path works through a block in pieces of this many frames.
  static constexpr int kProcessChunk = 256;
  double mChunkOut[kMaxChannels][kProcessChunk] = {};
  double mChunkMeter[kMaxChannels][kProcessChunk] = {};
  SampleClock mClock;
  // Under mProcessLock: the timer time of the newest live record, in tenths (-1: none yet).
  int64_t mNewestLiveTenths = -1;
  // A live log kept through a reset or put in place by a restore goes on as one take: the
  // elapsed clock continues from its newest record.
  void ContinueClockFromLiveLog();
  SampleClock mHostClock;
  RefreshTick mReadoutTick, mGraphTick, mOutputTick, mLogTick;
  // Served by the idle tick: work asked for on the audio thread that must not run there.
  std::atomic<bool> mRefreshEditorDue{false};
  std::atomic<bool> mGraphScrollDue{false};
  // Set, under mProcessLock, while a preset's settings are applied: a preset leaves the logs
  // as they were, though its settings reset the measurement.
  bool mKeepLiveLogOnReset = false;
  // Set, under mProcessLock, from a state restore with logs until the first block of audio:
  // hosts restore a project before they set the rate, and that set-up must not wipe the logs.
  bool mRestoredLogsAwaitAudio = false;
  // Set while a restore refills the logs without holding mProcessLock: the audio thread then
  // appends no records (the restore replaces that log anyway) and keeps measuring.
  std::atomic<bool> mLogsRestoring{false};
  RestoreShortfall mRestoreShortfall;
  TruePeakLimiter mLimiter;
  LoudnessAlerts mAlerts;

  // --- Measurement exports (presets/Orvalen3Exports.cpp); the editor's export actions call these.
  // The settings the exports follow, with the live alert counters. Takes mProcessLock briefly:
  // the alerts' modes and levels change under it.
  MeasurementExportSettings CurrentExportSettings();
  // The live log as table or summary at path (replaced once the new file is whole: the save
  // dialog asked). False, with the reason, when the file could not be written.
  WriteResult ExportMeasurementCSV(const WDL_String& path, EFileWriteMode mode = EFileWriteMode::kReplace);
  WriteResult ExportMeasurementLog(const WDL_String& path, EFileWriteMode mode = EFileWriteMode::kReplace);
  // The default name the save dialog offers for a kind word ("LMData", "Log").
  std::string ExportFileNameNow(const char* kind) const;
  // The take a transport start ended, waiting for the automatic export. Declared after the
  // live log, whose records it may hold.
  ExportTake mExportTake;
  // Declared last: its worker reads the settings mirrors and stops before they go.
  EngineRebuilder mRebuilder{[this] { return CurrentEngineSetup(); }};
};
