// Where the image files are found, wherever the program is started from.
#include <filesystem>
#include <system_error>

#include "platform/base/Path.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

// Finds the folder with the image files and makes it the platform's resource directory. Candidates
// are listed in order of preference: the working directory, two places relative to the program,
// then a folder fixed at build time if one is defined. The first that contains the probe file
// wins.
std::vector<std::string> ImageFolderCandidates() {
  std::vector<std::string> out;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  out.push_back(ec ? std::string("res") : (cwd / "res").string());
  if (const std::string exe = pf::ExecutableDirectory(); !exe.empty()) {
    out.push_back(pf::JoinPath(exe, "res"));
    out.push_back(pf::JoinPath(exe, "../share/KestrelvanePRO/res"));
  }
#ifdef KV_RESOURCE_DIR
  out.push_back(KV_RESOURCE_DIR);
#endif
  return out;
}

// With no match, or an empty probe, the first candidate is returned although nothing was found
// there. The error_code overload turns a failed file check into a plain miss instead of an
// exception.
std::string FindImageFolder(const std::vector<std::string>& candidates, std::string_view probe) {
  if (candidates.empty()) return "res";
  for (const std::string& dir : candidates) {
    std::error_code ec;
    if (!probe.empty() && std::filesystem::is_regular_file(pf::JoinPath(dir, probe), ec)) return dir;
  }
  return candidates.front();
}

std::string LocateImageFolder() {
  std::string dir = FindImageFolder(ImageFolderCandidates(), pf::FindBitmapFile(IDR_MAIN_TOOLBAR));
  pf::SetResourceDirectory(dir);
  return dir;
}

}  // namespace res
