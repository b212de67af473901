/*
 * Opens a shared library with dlopen on construction and closes it on destruction, so symbols
 * taken from it are valid only while the object lives; a failed open keeps dlerror's text.
 */
#pragma once
// A plug-in module opened with dlopen, as a host opens it.

#include <dlfcn.h>

#include <string>

class SharedModule
{
public:
  explicit SharedModule(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
  {
    if (!mHandle)
      mError = dlerror();
  }
  ~SharedModule()
  {
    if (mHandle)
      dlclose(mHandle);
  }
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;

  bool IsOpen() const { return mHandle != nullptr; }
  const std::string& Error() const { return mError; }

  template <typename Fn>
  Fn Symbol(const char* name) const
  {
    // After a failed open, every symbol is nullptr and dlsym is not called.
    return mHandle ? reinterpret_cast<Fn>(dlsym(mHandle, name)) : nullptr;
  }

private:
  void* mHandle;
  std::string mError;
};

inline std::string DeliverablePath(const char* relative)
{
  return std::string(ORVALEN3_BINARY_DIR) + "/lib/" + relative;
}
