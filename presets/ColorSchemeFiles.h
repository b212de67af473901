#pragma once
// The plug-in's colour-scheme actions: readout colours and the two meter ladders to and from
// "gcls" and "mcls" files, and back to their defaults. They change only the colour mirrors;
// the editor actions then push the colours to the host parameters. Paths are UTF-8.
// A load that fails (missing file, wrong tag or version, no colour line) changes no colour; a
// file that ends early sets the colours it holds and leaves the rest.
#include "kit/WholeFileWrite.h"

class Orvalen3;

bool LoadReadoutColors(Orvalen3& plug, const char* path);
bool LoadLoudnessMeterColors(Orvalen3& plug, const char* path);
bool LoadPeakMeterColors(Orvalen3& plug, const char* path);
// A save replaces a file only once the new one is whole; a failure says why.
WriteResult SaveReadoutColors(const Orvalen3& plug, const char* path, EFileWriteMode mode = EFileWriteMode::kReplace);
WriteResult SaveLoudnessMeterColors(const Orvalen3& plug, const char* path, EFileWriteMode mode = EFileWriteMode::kReplace);
WriteResult SavePeakMeterColors(const Orvalen3& plug, const char* path, EFileWriteMode mode = EFileWriteMode::kReplace);
void SetDefaultReadoutColors(Orvalen3& plug);
void SetDefaultLoudnessMeterColors(Orvalen3& plug);
void SetDefaultPeakMeterColors(Orvalen3& plug);
