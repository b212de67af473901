/*
 * Picks an application-data root from the override variable, the system folder, XDG_DATA_HOME or
 * HOME, in that order, trims its trailing slashes and creates it.
 */
#include "kit/PlatformPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string EnvOrEmpty(const char* name)
{
  if (!name)
    return {};
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
} // namespace

bool AppSupportPath(WDL_String& path, bool isSystem, const char* overrideEnvVar)
{
  namespace fs = std::filesystem;
  std::string root = EnvOrEmpty(overrideEnvVar);
  if (root.empty())
  {
    if (isSystem)
      root = "/usr/local/share";
    else
    {
      const std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
      // Relative XDG paths are invalid by the XDG rules and ignored.
      if (!xdg.empty() && xdg.front() == '/')
        root = xdg;
      else
      {
        const std::string home = EnvOrEmpty("HOME");
        if (!home.empty())
          root = home + "/.local/share";
      }
    }
  }
  // Trailing slashes go but a lone "/" stays: "/home/u//" becomes "/home/u".
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  if (root.empty())
  {
    path.Set("");
    return false;
  }
  std::error_code ec;
  // Creation errors are ignored; the path is still set and true is returned.
  fs::create_directories(root, ec);
  path.Set(root.c_str());
  return true;
}
