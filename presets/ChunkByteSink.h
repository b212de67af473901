/*
 * Adapts an IByteChunk, held only by reference, to the ByteSink interface, so the chunk must
 * outlive the sink. Sizes and positions are cast between size_t and int, and Reserve does nothing
 * above INT32_MAX.
 */
#pragma once
// The state form writer's sink over the kit's byte chunk.
#include <cstdint>

#include "kit/IByteChunk.h"
#include "presets/StateForm.h"

class ChunkByteSink final : public orvalen3::ByteSink {
 public:
  explicit ChunkByteSink(IByteChunk& chunk) : mChunk(chunk) {}
  size_t Size() const override { return static_cast<size_t>(mChunk.Size()); }
  void Append(const void* data, size_t size) override { mChunk.PutBytes(data, static_cast<int>(size)); }
  void Reserve(size_t size) override {
    if (size <= static_cast<size_t>(INT32_MAX)) mChunk.Reserve(static_cast<int>(size));
  }
  void Overwrite(size_t pos, const void* data, size_t size) override {
    mChunk.OverwriteBytes(data, static_cast<int>(size), static_cast<int>(pos));
  }

 private:
  IByteChunk& mChunk;
};
