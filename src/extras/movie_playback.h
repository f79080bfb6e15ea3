#pragma once
// Movies over the picture: a file of the game directory, played by the host's movie decoder with its
// pictures shown by their time stamps on the host's clock (stretched to the 800 × 600 picture) and its
// sound streamed through a mixer channel at the master volume alone. The engine drives it a step per
// game tick, so nothing waits longer than a tick.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "base/surface.h"
#include "platform/host.h"

namespace tavrin::extras {

// How the last movie ended, as the state dump names it.
enum class MovieEnd { None, End, Click, Close, Skipped };
const char* movieEndName(MovieEnd end);

inline constexpr size_t kMovieSoundRing = 22050;  // frames of the channel's looping buffer (1 s)
inline constexpr size_t kMovieSoundLead = 8192;   // frames kept decoded ahead of the play cursor

struct MovieState {
  bool playing = false;
  std::string file;  // the script's name for it (Shift-JIS)
  int framesShown = 0;
  MovieEnd lastEnd = MovieEnd::None;
  std::unique_ptr<platform::Movie> movie;
  uint32_t startTick = 0;
  // The sound stream, in frames since the start: written into the ring, played by the mixer.
  uint64_t written = 0, played = 0, soundEnd = UINT64_MAX;
  size_t lastCursor = 0;
  std::vector<int16_t> chunk;
};

// Opens the movie `name` of the game directory (resources::gameFilePath) and starts its sound; false
// (the end "skipped") when it cannot be played.
bool startMovie(MovieState& state, platform::Host& host, audio::Mixer& mixer, const std::filesystem::path& gameDir,
                std::string_view name);
// Shows the picture due now in the window and keeps the sound fed.
void stepMovie(MovieState& state, platform::Host& host, audio::Mixer& mixer);
// Every picture has been shown and the sound has played out.
bool movieFinished(const MovieState& state, platform::Host& host, const audio::Mixer& mixer);
// Stops the sound and closes the decoder.
void stopMovie(MovieState& state, audio::Mixer& mixer, MovieEnd how);

}  // namespace tavrin::extras
