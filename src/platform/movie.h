#pragma once
// Movie files as the engine sees them: pictures by their time stamps and sound as 16-bit stereo PCM.
// The engine includes this header; the decoder behind it (the only code that touches the video libraries)
// lives in platform/movie/, and the host opens movies for the engine (Host::openMovie).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/surface.h"

namespace tavrin::platform {

class Movie {
 public:
  virtual ~Movie() = default;
  // Decodes the pictures whose time stamps (milliseconds from the movie's start) are at or before `ms`,
  // and scales the latest of them into `out` (stretched to out's size). True when `out` received a new
  // picture; the pictures passed over are counted as skipped, not shown.
  virtual bool pictureAt(uint32_t ms, base::Surface& out) = 0;
  // Fills up to `frames` stereo frames (left, right interleaved) at the rate the movie was opened with;
  // returns how many, fewer only at the end of the sound. A movie without sound has none.
  virtual size_t readSound(int16_t* out, size_t frames) = 0;
  // Every picture has been decoded and the last one's time has come.
  virtual bool picturesEnded(uint32_t ms) const = 0;
};

// What opening a movie needs: the file (a path the engine has checked), the picture's size, the sound's rate.
struct MovieRequest {
  std::string path;
  int width = 0;
  int height = 0;
  int sampleRate = 0;
};

// nullptr when the file cannot be opened, holds no picture, or its first picture cannot be decoded.
std::unique_ptr<Movie> openMovieFile(const MovieRequest& request);

}  // namespace tavrin::platform
