/*
 * Implements the module's plug-in factory for a single class. The factory answers queries for all
 * four factory interfaces with itself and reports its stored information in the plain, extended
 * and Unicode class-info formats. createInstance builds an instance through the stored create
 * function and hands back only the interface the host asked for. Reference counting here never
 * deletes the factory; it only keeps a count.
 */
#include "kit/IPlugVST3Factory.h"

#include <algorithm>
#include <cstring>

namespace
{
// Each byte becomes one UTF-16 code unit of the same value. The cast to unsigned char keeps bytes
// of 128 and above from turning negative, and the last unit is always forced to zero even if the
// source was not terminated.
template <size_t N>
void Widen(vst3::char16 (&dst)[N], const char (&src)[N])
{
  for (size_t i = 0; i < N; ++i)
    dst[i] = static_cast<unsigned char>(src[i]);
  dst[N - 1] = 0;
}
} // namespace

IPlugVST3Factory::IPlugVST3Factory(const vst3::PFactoryInfo& factoryInfo, const vst3::PClassInfo2& classInfo,
                                   CreateFn create)
  : mFactoryInfo(factoryInfo)
  , mClassInfo(classInfo)
  , mCreate(create)
{
}

vst3::tresult IPlugVST3Factory::queryInterface(const vst3::TUID iid, void** obj)
{
  if (!obj)
    return vst3::kInvalidArgument;
  if (vst3::FUnknown::iid.Matches(iid) || vst3::IPluginFactory::iid.Matches(iid) ||
      vst3::IPluginFactory2::iid.Matches(iid) || vst3::IPluginFactory3::iid.Matches(iid))
  {
    *obj = this;
    addRef();
    return vst3::kResultOk;
  }
  *obj = nullptr;
  return vst3::kNoInterface;
}

vst3::uint32 IPlugVST3Factory::addRef() { return ++mRefCount; }

vst3::uint32 IPlugVST3Factory::release()
{
  vst3::uint32 count = mRefCount.load();
  // Counts down with a compare-exchange loop so that a release at zero leaves zero instead of
  // wrapping to the largest uint32. Nothing is deleted when the count reaches zero.
  while (count > 0 && !mRefCount.compare_exchange_weak(count, count - 1))
  {
  }
  return count > 0 ? count - 1 : 0;
}

vst3::tresult IPlugVST3Factory::getFactoryInfo(vst3::PFactoryInfo* info)
{
  if (!info)
    return vst3::kInvalidArgument;
  *info = mFactoryInfo;
  return vst3::kResultOk;
}

vst3::int32 IPlugVST3Factory::countClasses() { return 1; }

vst3::tresult IPlugVST3Factory::getClassInfo(vst3::int32 index, vst3::PClassInfo* info)
{
  if (!info || index != 0)
    return vst3::kInvalidArgument;
  // The older structure has only these four fields, so they are copied one by one from the
  // extended info.
  std::memcpy(info->cid, mClassInfo.cid, sizeof(info->cid));
  info->cardinality = mClassInfo.cardinality;
  std::memcpy(info->category, mClassInfo.category, sizeof(info->category));
  std::memcpy(info->name, mClassInfo.name, sizeof(info->name));
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3Factory::getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info)
{
  if (!info || index != 0)
    return vst3::kInvalidArgument;
  *info = mClassInfo;
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3Factory::getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info)
{
  if (!info || index != 0)
    return vst3::kInvalidArgument;
  std::memcpy(info->cid, mClassInfo.cid, sizeof(info->cid));
  info->cardinality = mClassInfo.cardinality;
  std::memcpy(info->category, mClassInfo.category, sizeof(info->category));
  // Names, vendor and version strings are widened byte by byte. category and subCategories keep
  // their 8-bit form.
  Widen(info->name, mClassInfo.name);
  info->classFlags = mClassInfo.classFlags;
  std::memcpy(info->subCategories, mClassInfo.subCategories, sizeof(info->subCategories));
  Widen(info->vendor, mClassInfo.vendor);
  Widen(info->version, mClassInfo.version);
  Widen(info->sdkVersion, mClassInfo.sdkVersion);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3Factory::createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj)
{
  if (!obj)
    return vst3::kInvalidArgument;
  *obj = nullptr;
  // The whole class ID is compared byte for byte. Any other ID is rejected, and obj stays null.
  if (!cid || !iid || std::memcmp(cid, mClassInfo.cid, sizeof(mClassInfo.cid)) != 0)
    return vst3::kInvalidArgument;
  vst3::FUnknown* instance = mCreate ? mCreate() : nullptr;
  if (!instance)
    return vst3::kOutOfMemory;
  // The new instance arrives with one reference, and a successful query adds one for the caller.
  // Releasing the creation reference leaves the caller with the only reference. A failed query's
  // result is returned after that same release.
  const vst3::tresult result = instance->queryInterface(reinterpret_cast<const vst3::int8*>(iid), obj);
  instance->release();
  return result;
}

// The host context is ignored.
vst3::tresult IPlugVST3Factory::setHostContext(vst3::FUnknown*) { return vst3::kResultOk; }
