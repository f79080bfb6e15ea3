/*
 * Turns audio bytes into PcmAudio and hands them to the mixer. RIFF WAVE voices are read directly
 * when their format tag is 1 and otherwise decoded by libsndfile reading from memory; WADY entries
 * go through the block or stream decoder. SoundSystem looks a name up in the voice and effect
 * archives, takes the channel from the archive that holds it, and plays it at that channel's group
 * volume, reusing entry_ as the read buffer for every lookup.
 */
#include "audio/sound_system.h"
#include "base/byte_order.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "audio/wady.h"

namespace tavrin::audio {
namespace {

using resources::readLe16;
using resources::readLe32;


struct RiffChunks {
  std::span<const uint8_t> format;
  std::span<const uint8_t> data;
};

// Walks the chunks after "RIFF" size "WAVE"; stops once both "fmt " and "data" are known.
std::optional<RiffChunks> findChunks(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  RiffChunks chunks;
  // Each chunk is an 8-byte head (id, 32-bit little-endian length) and a body; a body running past
  // the end is cut to the bytes present, and odd lengths are padded, so length 5 moves pos by 8 +
  // 5 + 1 = 14.
  for (size_t pos = 12; pos + 8 <= bytes.size() && (chunks.format.empty() || chunks.data.empty());) {
    const uint32_t length = readLe32(bytes.data() + pos + 4);
    const size_t available = std::min<size_t>(length, bytes.size() - pos - 8);
    std::span<const uint8_t> body = bytes.subspan(pos + 8, available);
    if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0) chunks.format = body;
    if (std::memcmp(bytes.data() + pos, "data", 4) == 0) chunks.data = body;
    pos += 8 + static_cast<size_t>(length) + (length & 1);
    if (pos < 12) break;  // wrapped
  }
  // 14 bytes covers the channel count at offset 2 and the rate at offset 4 that plainPcm reads.
  if (chunks.format.size() < 14 || chunks.data.empty()) return std::nullopt;
  return chunks;
}

std::optional<PcmAudio> plainPcm(const RiffChunks& c) {
  PcmAudio pcm;
  pcm.channels = readLe16(c.format.data() + 2);
  pcm.sampleRate = readLe32(c.format.data() + 4);
  // A fmt chunk of 14 or 15 bytes has no bits-per-sample field, so 16-bit is assumed.
  const uint16_t bits = c.format.size() >= 16 ? readLe16(c.format.data() + 14) : 16;
  if ((pcm.channels != 1 && pcm.channels != 2) || pcm.sampleRate == 0) return std::nullopt;
  if (bits == 8) {
    // 8-bit samples are unsigned around 128: 0x80 becomes 0, 0xFF becomes 127 << 8 = 32512 and
    // 0x00 becomes -32768.
    for (uint8_t b : c.data) pcm.samples.push_back(static_cast<int16_t>((b - 128) << 8));
  } else if (bits == 16) {
    for (size_t i = 0; i + 1 < c.data.size(); i += 2) pcm.samples.push_back(static_cast<int16_t>(readLe16(&c.data[i])));
  } else {
    return std::nullopt;
  }
  // Drops an incomplete last frame: five stereo samples become four.
  pcm.samples.resize(pcm.samples.size() / pcm.channels * pcm.channels);
  return pcm;
}

// libsndfile reads the file from memory through these callbacks.
struct MemoryFile {
  std::span<const uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // SEEK_SET takes base 0; the clamp keeps position within [0, length].
  const sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? memoryLength(user) : 0;
  f->position = std::clamp<sf_count_t>(base + offset, 0, memoryLength(user));
  return f->position;
}
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // A request past the end returns only the bytes left, and 0 at the end.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, memoryLength(user) - f->position);
  std::memcpy(out, f->bytes.data() + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

}  // namespace

std::optional<PcmAudio> decodeAudioFile(std::span<const uint8_t> bytes) {
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return std::nullopt;
  PcmAudio pcm;
  pcm.channels = static_cast<uint16_t>(info.channels);
  pcm.sampleRate = static_cast<uint32_t>(info.samplerate);
  // Only mono or stereo with a positive rate and 1 to 2^28 - 1 frames is read, which bounds the
  // buffer that frames * channels sizes.
  const bool usable = (info.channels == 1 || info.channels == 2) && info.samplerate > 0 && info.frames > 0 &&
                      info.frames < (sf_count_t{1} << 28);
  if (usable) {
    pcm.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // Fewer frames may arrive than announced; 900 of 1000 stereo frames leave 1800 samples, and a
    // negative result leaves none.
    const sf_count_t got = sf_readf_short(sf, pcm.samples.data(), info.frames);
    pcm.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
  }
  sf_close(sf);
  if (!usable || pcm.samples.empty()) return std::nullopt;
  return pcm;
}

std::optional<PcmAudio> decodeRiffVoice(std::span<const uint8_t> bytes) {
  std::optional<RiffChunks> chunks = findChunks(bytes);
  if (!chunks) return std::nullopt;
  // Tag 1 is uncompressed PCM; any other tag hands the whole file to libsndfile.
  if (readLe16(chunks->format.data()) == 1) return plainPcm(*chunks);
  return decodeAudioFile(bytes);
}

std::optional<std::string> soundEffectName(std::string_view name, const persist::SettingsMirror& s) {
  std::string lookup(name);
  // Names not starting with "SEH", or whose fourth character is not a digit 0 to 4, are looked up
  // unchanged.
  if (lookup.size() < 4 || lookup.compare(0, 3, "SEH") != 0) return lookup;
  const int category = lookup[3] - '0';
  if (category < 0 || category > 4) return lookup;
  if (s.se[static_cast<size_t>(category)] == 0) return std::nullopt;
  // Example: for "SEH40000301" the ninth character '3' gives level 2, and with seLevel[2] equal to
  // 2 the eleventh character '1' becomes '3'.
  if (category == 4 && lookup.size() >= 11) {
    const int level = lookup[8] - '1';
    if (level >= 0 && level <= 4) lookup[10] = static_cast<char>(lookup[10] + s.seLevel[static_cast<size_t>(level)]);
  }
  return lookup;
}

int SoundSystem::playSoundByName(std::string_view name) {
  // Without a device this returns 1, the same as for a missing name.
  if (!soundReady_) return 1;
  // A name found in wav[2] here is taken as a RIFF voice; a failed decode still returns 0 and
  // plays nothing.
  const resources::Archive& riff = archives_.wav[2];
  if (int i = resources::findEntry(riff, name); i >= 0) {
    if (!resources::readEntry(riff, i, entry_)) return 1;
    if (auto pcm = decodeRiffVoice(entry_)) mixer_.play(kVoiceChannel, std::move(*pcm), false, groupVolume(kVoiceChannel));
    return 0;
  }
  // Voices are tried before effects, each list in the order given; any voice archive match plays
  // on the voice channel.
  const resources::Archive* voices[] = {&archives_.wav[3], &archives_.wav[2], &archives_.wav[1], &archives_.wav[0]};
  const resources::Archive* effects[] = {&archives_.se[0], &archives_.se[1], &archives_.se[2]};
  resources::Found found = resources::findInOrder(voices, name);
  int channel = kVoiceChannel;
  if (!found) {
    found = resources::findInOrder(effects, name);
    // Only an effect from se[2] loops; se[0] and se[1] play once on the effect channel.
    channel = found.archive == &archives_.se[2] ? kLoopingEffectChannel : kEffectChannel;
  }
  if (!found || !resources::readEntry(*found.archive, found.index, entry_)) return 1;
  if (channel == kLoopingEffectChannel) loopingSeName_ = std::string(name);
  // playWady's result is not checked, so an entry that fails to decode still yields 0.
  playWady(entry_, channel);
  return 0;
}

bool SoundSystem::playWady(std::span<const uint8_t> bytes, int channel) {
  std::optional<WadyPcm> decoded = decodeWadyFile(bytes, WadyCoding::Block);
  if (!decoded) return false;
  PcmAudio pcm;
  pcm.channels = decoded->channels;
  // Block coding takes its rate from the wave format; playStreamSound uses the header's own
  // sampleRate instead.
  pcm.sampleRate = decoded->header.waveFormat.samplesPerSec;
  pcm.samples = std::move(decoded->samples);
  mixer_.play(channel, std::move(pcm), channel == kLoopingEffectChannel, groupVolume(channel));
  return true;
}

void SoundSystem::playVoice(std::string_view name, bool skipping) {
  if (soundReady_ && settings_.wave == 0 && !skipping) playSoundByName(name);
}

void SoundSystem::playSoundEffect(std::string_view name) {
  if (std::optional<std::string> lookup = soundEffectName(name, settings_)) playSoundByName(*lookup);
}

void SoundSystem::stopSoundEffects() {
  mixer_.release(kEffectChannel);
  mixer_.release(kLoopingEffectChannel);
  loopingSeName_.clear();
}

// Channel groups: 0 voice (Vol1), 1–2 effects (Vol2), 3–5 music and animation (Vol3), 6–7 reserved (Vol4).
int SoundSystem::groupVolume(int channel) const {
  // Channel 4 maps to group 2, so its volume is settings_.volume[2]; channel must lie in 0 to
  // kMixerChannels - 1.
  static constexpr int kGroup[kMixerChannels] = {0, 1, 1, 2, 2, 2, 3, 3};
  return settings_.volume[static_cast<size_t>(kGroup[channel])];
}

void SoundSystem::refreshVolumes() {
  for (int channel = 0; channel < kMixerChannels; ++channel) {
    // Empty channels are skipped, and the animation channel keeps its starting volume.
    if (channel != kAnimationChannel && mixer_.holds(channel)) mixer_.setVolume(channel, groupVolume(channel));
  }
}

void SoundSystem::playStreamSound(std::span<const uint8_t> bytes) {
  std::optional<WadyPcm> decoded = decodeWadyFile(bytes, WadyCoding::Stream);
  if (!soundReady_ || !decoded) return;
  PcmAudio pcm;
  pcm.channels = decoded->channels;
  pcm.sampleRate = decoded->header.sampleRate;
  pcm.samples = std::move(decoded->samples);
  mixer_.play(kAnimationChannel, std::move(pcm), false, groupVolume(kAnimationChannel));
}

void SoundSystem::playAnimationSound(std::span<const uint8_t> bytes) {
  // Only the first four bytes decide: anything else goes to the stream decoder, whose header check
  // rejects data not starting "WADY".
  const bool riff = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
  if (!riff) {
    playStreamSound(bytes);
    return;
  }
  std::optional<PcmAudio> pcm = decodeRiffVoice(bytes);
  if (soundReady_ && pcm) mixer_.play(kAnimationChannel, std::move(*pcm), false, groupVolume(kAnimationChannel));
}

}  // namespace tavrin::audio
