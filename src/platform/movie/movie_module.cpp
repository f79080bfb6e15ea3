// Loads the movie module on the first movie and keeps it for the rest of the run (movies it made may
// still be playing, so it is never unloaded). The module is looked for beside the running program, then
// where the build wrote it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/movie/movie_module.h"

namespace tavrin::platform {
namespace {

constexpr const char* kModuleFile = "libtavrin_movie.so";

std::vector<std::string> moduleCandidates() {
  std::vector<std::string> paths;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) paths.push_back((program.parent_path() / kModuleFile).string());
#ifdef TAVRIN_MOVIE_MODULE_PATH
  paths.emplace_back(TAVRIN_MOVIE_MODULE_PATH);
#endif
  return paths;
}

OpenMovieEntry loadEntry() {
  std::string why = "not found";
  for (const std::string& path : moduleCandidates()) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = dlerror();
      why = reason ? reason : path + ": cannot be loaded";
      continue;
    }
    if (void* entry = dlsym(module, kMovieModuleEntry)) return reinterpret_cast<OpenMovieEntry>(entry);
    why = path + ": has no " + kMovieModuleEntry;
    dlclose(module);
  }
  std::fprintf(stderr, "tavrin: movies cannot be played: the movie module %s: %s\n", kModuleFile, why.c_str());
  return nullptr;
}

}  // namespace

std::unique_ptr<Movie> openMovieFile(const MovieRequest& request) {
  static const OpenMovieEntry entry = loadEntry();
  if (entry == nullptr) return nullptr;
  return std::unique_ptr<Movie>(entry(&request));
}

}  // namespace tavrin::platform
