// Host hooks: reset, activation, editor open and close, and the idle tick that serves the
// requests raised on other threads.
#include <cmath>
#include <mutex>

#include "engine/SampleRateRange.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"

void Orvalen3::OnReset()
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  const double rate = GetSampleRate();
  const int blockSize = GetBlockSize();
  if (!IsSupportedSampleRate(rate))
  {
    // Nothing can be measured at this rate, and the last rate's filters and timing would
    // measure wrongly: the measurement is dropped and the audio passes untouched until a rate
    // that can be measured comes. mDSPSampleRate keeps the last rate the DSP was set up for.
    if (!mRateUnsupported.exchange(true))
    {
      ResetMeasurement();
      mRefreshEditorDue = true;
    }
    mDSPBlockSize = blockSize;
    return;
  }
  if (rate == mDSPSampleRate && !mRateUnsupported)
  {
    // A new block size alone changes nothing measured: records count audio, not blocks.
    mDSPBlockSize = blockSize;
    // The engine left for this reset; inside a batch of settings, at the batch's end.
    if (mEngineBuildDeferred.exchange(false))
      RequestReinit();
    return;
  }
  mDSPBlockSize = blockSize;
  mDSPSampleRate = rate;
  mRateUnsupported = false;
  mEngineBuildDeferred = false;
  // Logs restored with a project survive the set-up the host makes before its first audio.
  const bool keepLogs = mRestoredLogsAwaitAudio;
  InitDSP(keepLogs);
  ResetMeasurement(keepLogs);
  // Editor work waits for the idle tick: some hosts reset on the audio thread.
  mRefreshEditorDue = true;
  mPDCLatency = mDSPLatency.load();
  if (mPDCLatency != GetLatency())
    ReportLatency(mPDCLatency);
}

bool Orvalen3::IsSampleRateSupported(double sampleRate) const { return IsSupportedSampleRate(sampleRate); }

void Orvalen3::OnActivate(bool active)
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  if (GetHost() == kHostWavelab && active && mSync == 1)
    ResetMeasurement();
  if (active)
    return;
  // PLR and PSR hold their last hop's values while the peaks and the short-term loudness take in
  // every sample: what is published once the audio stops has them worked out from the figures
  // published with them.
  LoudnessEngine* engine = mEngine.get();
  const bool ratiosMoved = engine && engine->UpdateRatiosBetweenHops(mTruePeakMode);
  // Audio measured since the last output tick would wait for processing to resume: a host that
  // stops after the end of its audio (an export, an offline run) hears it at its next idle tick.
  if (mOutputTick.count > 0 || ratiosMoved)
  {
    mOutputTick.count = 0;
    if (mWriteAutomationData == 1)
      mOutputParamsDue = true;
  }
}

void Orvalen3::OnUIOpen()
{
  IPlug::OnUIOpen();
  mUIOpen = true;
}

void Orvalen3::OnUIClose() { mUIOpen = false; }

void Orvalen3::OnBackgroundIdle()
{
  // Log memory is allocated here, ahead of the audio thread's appends, whether or not the
  // host ever sends idle calls.
  mLogRecords.PrepareStorage();
  mStoredLogRecords.PrepareStorage();
  if (HostTakesChangesFromBackgroundIdle())
    ServeOutputParams();
  if (mAutoExportDue.exchange(false))
    AutoExportMeasurement();
  ReportPendingLatency(false);
}

void Orvalen3::ReportPendingLatency(bool fromHostIdle)
{
  if (fromHostIdle)
    mLastHostIdle = std::chrono::steady_clock::now().time_since_epoch().count();
  // Most ticks have nothing to tell: no clock read, no lock.
  if (mPDCLatency == GetLatency())
    return;
  if (!fromHostIdle && std::chrono::steady_clock::now().time_since_epoch() -
                           std::chrono::steady_clock::duration(mLastHostIdle.load()) <
                         kHostIdleGrace)
    return;
  const int host = GetHost();
  if (host == kHostUninit || host == kHostProtools)
    return;
  std::lock_guard<std::mutex> lock(mLatencyReportMutex);
  if (mPDCLatency != GetLatency())
    SetLatency(mPDCLatency);
}

void Orvalen3::ServeOutputParams()
{
  // While "WriteAutomationData" is off the request stays raised.
  if (mWriteAutomationData == 1 && mOutputParamsDue.exchange(false))
    PublishOutputParams();
}

void Orvalen3::OnIdle()
{
  ReportPendingLatency(true);

  // A host that hears changes only on its own thread gets the output parameters here.
  if (!HostTakesChangesFromBackgroundIdle())
    ServeOutputParams();

  if (mGraphScrollDue.exchange(false))
  {
    IParam* scroll = GetParam(kGraphScroll);
    if (scroll && scroll->Value() != 1.0)
    {
      SetParameterValue(kGraphScroll, scroll->ToNormalized(1.0), true);
      SendParameterValueFromDelegate(kGraphScroll, 1.0, false);
    }
  }

  if (!(mUIOpen && mLayoutDone))
    return;

  if (mRefreshEditorDue.exchange(false))
    RefreshEditor();
  if (mEditorResizePending && !PopupMenuShowing() && mEditorResizePending.exchange(false))
    ResizeEditor();
  if (mAboutRequested.exchange(false))
    ShowAboutBox();
  if (mSaveNoticeDue.exchange(false))
  {
    std::lock_guard<std::mutex> lock(mSaveNoticeLock);
    if (IGraphics* g = GetUI())
      g->ShowNotice(mSaveNotice);
  }
  if (mUpdateCheckRequested.exchange(false))
    OpenUpdateCheckPage();
  if (mReadoutsDue.exchange(false))
  {
    UpdateReadouts(mMeasuring);
    mMeasuring = false;
  }
  if (mGraphDue.exchange(false))
  {
    UpdateMeterControls();
    MarkGraphDirty();
  }
  if (mGraphResetDue.exchange(false))
    ResetGraphView();
}
