/*
 * Plays a movie with its pictures and sound, one step per call. startMovie opens the decoder
 * through the host, installs a looping one-second stereo ring on the movie channel, fills it ahead
 * and shows the first picture. stepMovie then shows the picture due at the time since startTick
 * and tops up the ring; movieFinished and stopMovie end playback. Sound is counted in frames since
 * the start: written is what has been put into the ring, played is what the mixer's cursor has
 * passed, and a frame's slot in the ring is its count modulo the ring size.
 */
#include "extras/movie_playback.h"

#include <algorithm>

#include "audio/sound_system.h"
#include "resources/game_files.h"

namespace tavrin::extras {
namespace {

// Advances `played` by what the mixer has played since the last look at its cursor.
void trackCursor(MovieState& s, const audio::Mixer& mixer) {
  const size_t cursor = mixer.playCursor(audio::kMovieChannel) % kMovieSoundRing;
  // Forward distance around the ring: last cursor 22000, now 100 gives (100 + 22050 − 22000) %
  // 22050 = 150 frames. A full ring or more played between looks is not counted.
  s.played += (cursor + kMovieSoundRing - s.lastCursor) % kMovieSoundRing;
  s.lastCursor = cursor;
}

// Writes `samples` (stereo) at stream position `at` (frames) into the ring, wrapping at its end.
void writeRing(audio::Mixer& mixer, uint64_t at, std::span<const int16_t> samples) {
  const size_t offset = static_cast<size_t>(at % kMovieSoundRing);
  // Offsets are in frames and samples are stereo pairs, hence the factor 2. At frame 22000 with
  // 2048 frames, the 50 frames (100 samples) before the ring's end go at sample 44000 and the
  // other 3996 samples wrap to 0.
  const size_t first = std::min(samples.size(), (kMovieSoundRing - offset) * 2);
  mixer.write(audio::kMovieChannel, offset * 2, samples.first(first));
  if (first < samples.size()) mixer.write(audio::kMovieChannel, 0, samples.subspan(first));
}

// Decodes sound up to kMovieSoundLead frames ahead of the play cursor; silence after its end.
void feedSound(MovieState& s, audio::Mixer& mixer) {
  const uint64_t target = s.played + kMovieSoundLead;
  while (s.written < target) {
    const size_t frames = static_cast<size_t>(std::min<uint64_t>(target - s.written, 2048));
    // Zero-filled, so a short read or the time after the sound's end leaves silence over the
    // ring's older samples.
    s.chunk.assign(frames * 2, 0);
    const size_t got = s.soundEnd == UINT64_MAX ? s.movie->readSound(s.chunk.data(), frames) : 0;
    // The first short read fixes the sound's end frame; after it the decoder is not read again.
    if (got < frames && s.soundEnd == UINT64_MAX) s.soundEnd = s.written + got;
    writeRing(mixer, s.written, s.chunk);
    // written advances by the whole chunk even past the end, so the looping ring keeps getting
    // silence.
    s.written += frames;
  }
}

}  // namespace

const char* movieEndName(MovieEnd end) {
  static constexpr const char* kNames[] = {"", "end", "click", "close", "skipped"};
  // The enum value indexes the table directly; None gives the empty string.
  return kNames[static_cast<int>(end)];
}

bool startMovie(MovieState& s, platform::Host& host, audio::Mixer& mixer, const std::filesystem::path& gameDir,
                std::string_view name) {
  s.file = std::string(name);
  s.framesShown = 0;
  const std::filesystem::path path = resources::gameFilePath(gameDir, name);
  if (!path.empty()) {
    s.movie = host.openMovie({path.string(), base::kScreenWidth, base::kScreenHeight, audio::kDeviceRate});
  }
  // An empty path and a failed open end the same way: playing stays false and the end is recorded
  // as skipped.
  if (!s.movie) {
    s.lastEnd = MovieEnd::Skipped;
    return false;
  }
  s.playing = true;
  s.written = s.played = 0;
  s.soundEnd = UINT64_MAX;
  s.lastCursor = 0;
  audio::PcmAudio ring;
  ring.channels = 2;
  ring.sampleRate = audio::kDeviceRate;
  ring.samples.assign(kMovieSoundRing * 2, 0);
  // The ring plays looped, and feedSound writes into it ahead of the cursor.
  mixer.play(audio::kMovieChannel, std::move(ring), true, 0);  // 0 dB: only the master volume applies
  feedSound(s, mixer);
  // The start tick is taken after the sound is prefilled, so the first picture is the one due at
  // time 0.
  s.startTick = host.ticks();
  stepMovie(s, host, mixer);
  return true;
}

void stepMovie(MovieState& s, platform::Host& host, audio::Mixer& mixer) {
  if (!s.playing) return;
  if (s.movie->pictureAt(host.ticks() - s.startTick, host.windowContents())) {
    // Only a call that drew a new picture counts it and presents the window.
    ++s.framesShown;
    host.present();
  }
  trackCursor(s, mixer);
  feedSound(s, mixer);
}

bool movieFinished(const MovieState& s, platform::Host& host, const audio::Mixer& mixer) {
  if (!s.playing) return false;
  const size_t cursor = mixer.playCursor(audio::kMovieChannel) % kMovieSoundRing;
  // The same sum as trackCursor, computed without storing it, since the state is const here.
  const uint64_t played = s.played + (cursor + kMovieSoundRing - s.lastCursor) % kMovieSoundRing;
  // soundEnd stays at UINT64_MAX until a short read, so a movie whose sound is still decoding
  // never counts as finished.
  return s.movie->picturesEnded(host.ticks() - s.startTick) && played >= s.soundEnd;
}

void stopMovie(MovieState& s, audio::Mixer& mixer, MovieEnd how) {
  // A second stop does nothing and keeps the end recorded by the first.
  if (!s.playing) return;
  mixer.release(audio::kMovieChannel);
  s.movie.reset();
  s.chunk.clear();
  s.playing = false;
  s.lastEnd = how;
}

}  // namespace tavrin::extras
