#pragma once
// Background music: stream-coded pieces from the music archive, decoded a second at a time into a
// four-second looping buffer on the music channel and looped at each piece's loop point; or ripped CD
// tracks from the game directory; or nothing, by the "BGM" mode.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_system.h"
#include "audio/wady.h"

namespace tavrin::audio {

enum MusicMode : int { kMusicFromArchive = 0, kMusicOff = 1, kMusicFromCd = 2 };

// The shared frame pacing (start the clock; wait for the next period and return how many passed).
struct FramePacer {
  std::function<void()> start;
  std::function<int(uint32_t periodMs)> next;
};

// The music numbers the script sees: S003 (requested) and S005 (playing).
struct MusicNumbers {
  int32_t& requested;
  int32_t& playing;
};

class MusicPlayer {
 public:
  MusicPlayer(Mixer& mixer, SoundSystem& sound, const resources::ArchiveSet& archives,
              const persist::SettingsMirror& settings, std::filesystem::path gameDir, FramePacer pacer)
      : mixer_(mixer), sound_(sound), archives_(archives), settings_(settings), gameDir_(std::move(gameDir)),
        pacer_(std::move(pacer)) {}

  void setMusic(MusicNumbers numbers, int32_t n);
  void setMusicMode(MusicNumbers numbers, int mode, int& modeSetting);
  void stopMusic();
  // Every 55 ms timer tick: keeps the quarters behind the play cursor filled.
  void musicTick();
  // Every eleventh timer tick: a CD track that has stopped starts again.
  void cdLoopCheck(int32_t playing);
  // An animation's soundtrack through the same streaming; false when it is not WADY.
  bool startAnimationSoundtrack(std::span<const uint8_t> file);
  void stopMusicChannel();

  bool streaming() const { return source_ != Source::Idle; }

 private:
  enum class Source { Idle, Archive, Animation };
  void startArchiveMusic(int32_t n);
  void fadeOutMusic();
  bool startStream(std::vector<uint8_t> file, Source source);
  void fillSegment(int segment);
  void decodeCodes(size_t count, size_t into);
  void playCdTrack(int32_t n);

  Mixer& mixer_;
  SoundSystem& sound_;
  const resources::ArchiveSet& archives_;
  const persist::SettingsMirror& settings_;
  std::filesystem::path gameDir_;
  FramePacer pacer_;

  Source source_ = Source::Idle;
  std::vector<uint8_t> file_;  // the whole entry: header and codes
  WadyHeader header_;
  size_t readPos_ = 0, dataEnd_ = 0, loopStart_ = 0;  // positions in file_
  int16_t predictor1_ = 0, predictor2_ = 0;
  size_t segmentBytes_ = 0;
  int nextSegment_ = 0;
  int tickCount_ = 0;
  std::vector<int16_t> segment_;  // one second of PCM
  int32_t cdTrack_ = 0;
};

}  // namespace tavrin::audio
