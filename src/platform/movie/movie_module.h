#pragma once
// The movie module's interface: the decoder and the video libraries live in a shared object that is
// loaded the first time a movie is opened, so a run without movies never loads or links them.
#include "platform/movie.h"

namespace tavrin::platform {

// The module's one exported function (C linkage): a new movie the caller owns and deletes, or nullptr.
using OpenMovieEntry = Movie* (*)(const MovieRequest*);
inline constexpr const char* kMovieModuleEntry = "tavrinOpenMovie";

}  // namespace tavrin::platform
