#pragma once

#include <cstdint>
#include <functional>

// Reads up to count bytes of a file at offset into buffer; returns the bytes read, -1 on an error.
using FileBytesAt = std::function<int64_t(int64_t offset, void* buffer, int64_t count)>;

// The frames the data chunk of a WAVE file (RIFF, RIFX, RF64 or BW64) of fileSize bytes declares,
// found by walking its chunk headers. -1 when there is none to go by: not a WAVE file, no data
// chunk within the file, an encoding whose block is not one frame (compressed), or a length a
// streaming writer left open (0 or 0xFFFFFFFF). A count past INT64_MAX gives INT64_MAX.
int64_t DeclaredWavFrames(const FileBytesAt& read, int64_t fileSize);
