#pragma once
// Host identification: the host's name mapped to an EHost number, and back to a display name.

#include <cstddef>
#include <string_view>

enum EHost : int
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper, kHostProtools, kHostCubase, kHostNuendo, kHostCakewalk, kHostVegas, kHostFLStudio,
  kHostSamplitude, kHostAbletonLive, kHostTracktion, kHostNTracks, kHostMelodyne, kHostVSTScanner,
  kHostAulab, kHostForte, kHostChainer, kHostAudition, kHostOrion, kHostBias, kHostSAWStudio,
  kHostLogicPro, kHostGarageband, kHostDigitalPerformer, kHostStandalone, kHostAudioMulch,
  kHostStudioOne, kHostVST3TestHost, kHostArdour, kHostRenoise, kHostOpenMPT, kHostWavelab,
  kHostWavelabElements, kHostTwistedWave, kHostBitwigStudio, kHostWWW, kHostReason, kHostGoldWave,
  kHostWaveform, kHostAudacity, kHostAcoustica, kHostPluginDoctor, kHostiZotopeRX, kHostSAVIHost,
  kHostBlueCat, kHostSadie, kHostSpectraLayers, kHostVSTHost, kHostVSTPluginAnalyser, kHostWavosaur,
  kHostMixbus32C, kHostKushviewElement, kHostJuceVSTHost, kHostKompleteKontrol, kHostVST3Shell,
  kHostUADLunaMac, kHostAudioGridderServer, kHostVSTLive, kHostEqualizerAPO, kHostArchitect,
  kHostiZotopeVST3Host, kHostCantabile3, kHostPluginBuddy, kHostFinalCut, kHostDaVinciResolve,
  kHostUADLunaWin,
  kNumHosts = kHostUADLunaWin
};

// Longest host name looked at; longer names are cut before matching.
inline constexpr std::size_t kMaxHostNameLen = 255;

// One matching rule: a lower-case text searched for inside the lower-cased host name.
struct HostRule
{
  std::string_view text;
  EHost host;
};

// The first rule that occurs wins, so overlapping names are ordered here.
EHost LookUpHost(const char* name);

// "Unknown" for anything outside 1..kNumHosts.
const char* GetHostName(int host);
