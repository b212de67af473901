#pragma once

// Fixed-capacity float FIFO over caller memory. The owner keeps the fill below the capacity.
struct SampleRing
{
  float* data;
  unsigned capacity;
  unsigned write;
  unsigned read;

  void Init(float* buffer, unsigned size)
  {
    data = buffer;
    capacity = size;
    write = 0;
    read = 0;
  }

  unsigned Fill() const { return (write + capacity - read) % capacity; }

  void Write(const float* values, unsigned count)
  {
    for (unsigned i = 0; i < count; ++i)
    {
      data[write] = values[i];
      write = (write + 1 == capacity) ? 0 : write + 1;
    }
  }

  void Read(float* values, unsigned count)
  {
    for (unsigned i = 0; i < count; ++i)
    {
      values[i] = data[read];
      read = (read + 1 == capacity) ? 0 : read + 1;
    }
  }
};
