#pragma once
// Playing sounds by name: voices and sound effects found in their archives, decoded and played on the
// channel their archive implies at the volume of that channel's group; the settings that govern them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audio/mixer.h"
#include "persist/settings_mirror.h"
#include "resources/archive.h"

namespace tavrin::audio {

enum ChannelIndex : int {
  kVoiceChannel = 0, kEffectChannel = 1, kLoopingEffectChannel = 2, kMusicChannel = 3, kPreviousMusicChannel = 4,
  kAnimationChannel = 5,
  kMovieChannel = 6  // a movie's sound, streamed
};

// A RIFF WAVE voice as PCM: PCM data as it is (8-bit widened), other codecs decoded. nullopt when the
// file is not a usable RIFF WAVE.
std::optional<PcmAudio> decodeRiffVoice(std::span<const uint8_t> bytes);
// Any audio file the sound library reads (WAV, FLAC, Ogg Vorbis …), mono or stereo, as 16-bit PCM.
std::optional<PcmAudio> decodeAudioFile(std::span<const uint8_t> bytes);

// The name actually looked up for a sound-effect name, or nullopt when its category is switched off:
// "SEH" + digit d is silent while SE<d> is 0; for d = 4 the ninth character selects SE_LVL<k>, whose value
// is added to the eleventh character.
std::optional<std::string> soundEffectName(std::string_view name, const persist::SettingsMirror& settings);

class SoundSystem {
 public:
  SoundSystem(Mixer& mixer, const resources::ArchiveSet& archives, const persist::SettingsMirror& settings)
      : mixer_(mixer), archives_(archives), settings_(settings) {}

  // The device was opened (the host's audio output started); nothing plays before.
  void setReady(bool ready) { soundReady_ = ready; }
  bool ready() const { return soundReady_; }

  // 0 when played, 1 when no archive holds the name (or it could not be read).
  int playSoundByName(std::string_view name);
  // Voices play only with a device, voices switched on ("Wave" 0) and no skipping.
  void playVoice(std::string_view name, bool skipping);
  void playSoundEffect(std::string_view name);
  void stopSoundEffects();
  bool isVoicePlaying() const { return mixer_.isPlaying(kVoiceChannel); }
  void stopVoice() { mixer_.release(kVoiceChannel); }
  // Channel volumes from the settings; channel 5 keeps the volume it was started with.
  void refreshVolumes();
  // A whole stream-coded file, once, on the animation channel.
  void playStreamSound(std::span<const uint8_t> bytes);
  // An animation's sound held in memory, on the animation channel: a RIFF WAVE file, otherwise a
  // stream-coded WADY file.
  void playAnimationSound(std::span<const uint8_t> bytes);
  void stopAnimationSound() { mixer_.release(kAnimationChannel); }

  const std::string& loopingSeName() const { return loopingSeName_; }

 private:
  bool playWady(std::span<const uint8_t> bytes, int channel);
  int groupVolume(int channel) const;

  Mixer& mixer_;
  const resources::ArchiveSet& archives_;
  const persist::SettingsMirror& settings_;
  bool soundReady_ = false;
  std::string loopingSeName_;
  std::vector<uint8_t> entry_;
};

}  // namespace tavrin::audio
