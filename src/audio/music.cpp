/*
 * Plays background music from the archive, streamed through the mixer, or as ripped CD tracks.
 * Archive and animation music is a stream-coded WADY file kept in memory: startStream gives the
 * music channel a looping buffer of four one-second segments and fills them all, and musicTick,
 * called repeatedly, refills each segment the play cursor has left, decoding on from the saved
 * read position and predictors. CD tracks are decoded whole and played once, and cdLoopCheck
 * restarts one that has finished.
 */
#include "audio/music.h"

#include <algorithm>
#include <cstdio>

#include "persist/atomic_file.h"

namespace tavrin::audio {
namespace {

constexpr int kSegments = 4;
constexpr int kFadeSteps = 20;
constexpr int kRefreshEveryTicks = 16;

// 7 gives "M07", 123 gives "M123".
std::string musicEntryName(int32_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", n);
  return name;
}

}  // namespace

void MusicPlayer::setMusic(MusicNumbers numbers, int32_t n) {
  numbers.requested = n;
  // Asking for the number already playing does nothing; settings_.bgm picks the source, 0 stops
  // archive music and an unknown mode records 0 as playing.
  if (n == numbers.playing) return;
  switch (settings_.bgm) {
    case kMusicFromArchive:
      if (n != 0) startArchiveMusic(n);
      else stopMusic();
      numbers.playing = n;
      break;
    case kMusicFromCd:
      playCdTrack(n);
      numbers.playing = n;
      break;
    default: numbers.playing = 0; break;
  }
}

void MusicPlayer::setMusicMode(MusicNumbers numbers, int mode, int& modeSetting) {
  const int32_t requested = numbers.requested;
  // The current music is stopped under the old mode before modeSetting changes, then the saved
  // number is requested again, so the piece restarts from the new source.
  setMusic(numbers, 0);
  modeSetting = mode;
  setMusic(numbers, requested);
  numbers.requested = requested;
}

void MusicPlayer::startArchiveMusic(int32_t n) {
  const int index = resources::findEntry(archives_.bgm, musicEntryName(n));
  // A missing entry leaves the current music playing; the fade starts only once the entry is
  // found.
  if (index < 0) return;
  fadeOutMusic();
  std::vector<uint8_t> file;
  if (!resources::readEntry(archives_.bgm, index, file)) return;
  startStream(std::move(file), Source::Archive);
}

// The old piece fades by 0.4 dB per 10 ms for 200 ms before the new one starts.
void MusicPlayer::fadeOutMusic() {
  if (pacer_.start) pacer_.start();
  if (mixer_.holds(kMusicChannel)) {
    // Each pass lowers the volume by 0.4 dB per step and next(10) reports how many 10 ms steps
    // went by, at least 1; without a pacer the loop runs once, and volumes of -10000 or below are
    // skipped.
    for (int k = 1; k < kFadeSteps;) {
      const int volume = settings_.volume[2] - 40 * k;
      if (volume >= -9999) mixer_.setVolume(kMusicChannel, volume);
      k += pacer_.next ? std::max(pacer_.next(10), 1) : kFadeSteps;
    }
  }
  mixer_.release(kMusicChannel);
  mixer_.release(kPreviousMusicChannel);
}

bool MusicPlayer::startStream(std::vector<uint8_t> file, Source source) {
  std::optional<WadyHeader> header = parseWadyHeader(file);
  // A channel count other than 1 or 2 or an implausible rate is refused before any member changes.
  if (!header || (header->channels != 1 && header->channels != 2) || !plausibleSampleRate(header->sampleRate)) {
    return false;
  }
  file_ = std::move(file);
  header_ = *header;
  source_ = source;
  // The data end and loop point are clamped to the file, so lengths that overrun a short file only
  // shorten the piece.
  dataEnd_ = std::min(file_.size(), kWadyHeaderSize + static_cast<size_t>(header_.dataLength));
  loopStart_ = std::min(dataEnd_, kWadyHeaderSize + static_cast<size_t>(header_.loopStart));
  readPos_ = kWadyHeaderSize;
  predictor1_ = predictor2_ = 0;
  // One second of 16-bit samples: 22050 Hz stereo gives 88200 bytes, so segment_ holds 44100
  // samples and the mixer buffer four times that.
  segmentBytes_ = static_cast<size_t>(header_.sampleRate) * 2 * header_.channels;
  segment_.resize(segmentBytes_ / 2);
  PcmAudio buffer;
  buffer.channels = header_.channels;
  buffer.sampleRate = header_.sampleRate;
  buffer.samples.assign(segment_.size() * kSegments, 0);
  // The channel starts looping over silence; the fills below then write the music into it.
  mixer_.play(kMusicChannel, std::move(buffer), true, settings_.volume[2]);
  // Every quarter is filled through the same loop-aware refill, so a piece shorter than four seconds
  // loops cleanly from the start.
  for (int s = 0; s < kSegments; ++s) fillSegment(s);
  nextSegment_ = 0;
  return true;
}

// One second of codes: the tail before the end of the data, then on from the loop point with the
// header's loop predictors.
void MusicPlayer::fillSegment(int segment) {
  const size_t half = segmentBytes_ / 2;
  size_t done = 0;
  while (done < half) {
    // At the end of the data the read position jumps to the loop point and the predictors take the
    // header's loop values, the decoder state that belongs there.
    if (readPos_ >= dataEnd_) {
      predictor1_ = header_.loopPredictor1;
      predictor2_ = header_.loopPredictor2;
      readPos_ = loopStart_;
      if (loopStart_ >= dataEnd_) break;  // nothing to loop over: the rest stays silent
    }
    // One code byte per sample, so `half` codes fill the segment; a single call never reads past
    // the data end.
    const size_t count = std::min(half - done, dataEnd_ - readPos_);
    decodeCodes(count, done);
    done += count;
  }
  std::fill(segment_.begin() + static_cast<std::ptrdiff_t>(done), segment_.end(), 0);
  mixer_.write(kMusicChannel, static_cast<size_t>(segment) * segment_.size(), segment_);
  mixer_.setVolume(kMusicChannel, settings_.volume[2]);
}

void MusicPlayer::decodeCodes(size_t count, size_t into) {
  std::span<const uint8_t> codes(file_.data() + readPos_, count);
  std::span<int16_t> out(segment_.data() + into, segment_.size() - into);
  const size_t used = decodeStream(codes, out, header_.multiplier, predictor1_, predictor2_, header_.channels,
                                   count / header_.channels);
  // The read position moves by at least the whole frames handed over, so 5 codes in stereo move it
  // 4 even if the decoder reports using fewer.
  readPos_ += std::max<size_t>(used, count - count % header_.channels);
}

void MusicPlayer::musicTick() {
  // Volumes are refreshed on every 16th call whether or not music is playing.
  if (++tickCount_ % kRefreshEveryTicks == 0) sound_.refreshVolumes();
  if (source_ == Source::Idle || !mixer_.holds(kMusicChannel) || segment_.empty()) return;
  // The cursor counts frames and segments count samples, hence the division: cursor 30000 with
  // 22050-frame segments is segment 1.
  const size_t framesPerSegment = segment_.size() / header_.channels;
  const int playing = static_cast<int>(mixer_.playCursor(kMusicChannel) / framesPerSegment) % kSegments;
  // Refills each segment from nextSegment_ up to, but never including, the one playing, so after
  // missed ticks several are refilled at once.
  while (nextSegment_ != playing) {
    fillSegment(nextSegment_);
    nextSegment_ = (nextSegment_ + 1) % kSegments;
  }
}

void MusicPlayer::stopMusic() {
  if (source_ == Source::Idle) return;
  source_ = Source::Idle;
  mixer_.release(kMusicChannel);
  // Dropping the file ends the stream; the next startStream loads a new one.
  file_.clear();
}

bool MusicPlayer::startAnimationSoundtrack(std::span<const uint8_t> file) {
  stopMusic();
  return startStream(std::vector<uint8_t>(file.begin(), file.end()), Source::Animation);
}

void MusicPlayer::stopMusicChannel() {
  // Unlike stopMusic, this releases the channel even when already idle and keeps file_.
  mixer_.release(kMusicChannel);
  source_ = Source::Idle;
}

// Ripped tracks live in GAME_DIR/cd as track01.flac, .ogg or .wav.
void MusicPlayer::playCdTrack(int32_t n) {
  mixer_.release(kMusicChannel);
  cdTrack_ = 0;
  // Only tracks 1 to 99 are played; any other number leaves the channel released and silent.
  if (n <= 0 || n > 99) return;
  char base[16];
  std::snprintf(base, sizeof base, "track%02d", n);
  for (const char* extension : {".flac", ".ogg", ".wav"}) {
    // Each candidate is read up to 1 GiB; the first file that reads ends the search, even if it
    // then fails to decode.
    auto bytes = persist::readWholeFile(gameDir_ / "cd" / (std::string(base) + extension), uint64_t{1} << 30);
    if (!bytes) continue;
    if (std::optional<PcmAudio> pcm = decodeAudioFile(*bytes)) {
      mixer_.play(kMusicChannel, std::move(*pcm), false, settings_.volume[2]);
      cdTrack_ = n;
    }
    return;
  }
}

void MusicPlayer::cdLoopCheck(int32_t playing) {
  // Only in CD mode and only for the track this player started: once the mixer stops playing it,
  // it is started again, which makes CD music loop.
  if (settings_.bgm != kMusicFromCd || playing == 0 || cdTrack_ != playing) return;
  if (!mixer_.isPlaying(kMusicChannel)) playCdTrack(playing);
}

}  // namespace tavrin::audio
