// Movies through the FFmpeg libraries: libavformat demuxes, libavcodec decodes, libswscale stretches
// each picture to the requested size in the surfaces' byte order (blue, green, red), libswresample turns
// the sound into 16-bit stereo at the device rate.
//
// This file is the movie module, a shared object of its own that the host loads the first time a movie
// is opened (movie_module.cpp): the video libraries and the hundred-odd libraries they pull in are then
// neither loaded nor linked at start-up. Its one exported symbol is kMovieModuleEntry.
#include <algorithm>
#include <deque>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/movie.h"
#include "platform/movie/movie_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tavrin::platform {
namespace {

// Packets read for one stream while looking for the other's wait here; beyond this many the oldest go.
constexpr size_t kQueueLimit = 1024;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FormatClose {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// One decoded stream: its decoder and the packets demuxed for it but not yet sent.
struct Stream {
  int index = -1;
  std::unique_ptr<AVCodecContext, CodecFree> codec;
  std::deque<Packet> queue;
  bool inputEnded = false;  // no more packets will come: the decoder has been drained
  bool ended = false;       // the decoder gave its last frame
  AVRational timeBase{1, 1000};
};

std::unique_ptr<AVCodecContext, CodecFree> openDecoder(AVFormatContext* format, int index) {
  const AVCodecParameters* parameters = format->streams[index]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (decoder == nullptr) return nullptr;
  std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0) return nullptr;
  codec->thread_count = 1;  // the game thread decodes a frame at a time; no threads of the library's own
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  return codec;
}

class FfmpegMovie final : public Movie {
 public:
  explicit FfmpegMovie(const MovieRequest& request) : request_(request) {}

  bool open() {
    AVFormatContext* raw = nullptr;
    // Only local files: a playlist inside a movie file must not make the demuxer fetch anything else.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + request_.path;  // the path is never read as another protocol's address
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    format_.reset(raw);
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) return false;
    if (!openStream(video_, AVMEDIA_TYPE_VIDEO)) return false;
    if (openStream(audio_, AVMEDIA_TYPE_AUDIO) && !openResampler()) audio_ = Stream{};
    if (audio_.index < 0) audio_.ended = true;
    scale_.reset(sws_getContext(video_.codec->width, video_.codec->height, video_.codec->pix_fmt, request_.width,
                                request_.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale_) return false;
    pending_.reset(av_frame_alloc());
    work_.reset(av_frame_alloc());
    return pending_ && work_ && nextPicture();  // a movie whose first picture fails is no movie
  }

  bool pictureAt(uint32_t ms, base::Surface& out) override {
    bool any = false;
    while (havePending_ && pendingMs_ <= ms) {
      any = true;
      latest_.reset(av_frame_clone(pending_.get()));
      if (!nextPicture()) break;
    }
    if (!any || !latest_) return false;
    if (out.width != request_.width || out.height != request_.height) out.resize(request_.width, request_.height);
    uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {out.stride(), 0, 0, 0};
    sws_scale(scale_.get(), latest_->data, latest_->linesize, 0, latest_->height, planes, strides);
    return true;
  }

  size_t readSound(int16_t* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      if (soundPos_ >= sound_.size()) {
        sound_.clear();
        soundPos_ = 0;
        if (!decodeSound()) break;
        continue;
      }
      const size_t take = std::min(frames - done, (sound_.size() - soundPos_) / 2);
      std::copy_n(sound_.begin() + static_cast<std::ptrdiff_t>(soundPos_), take * 2, out + done * 2);
      soundPos_ += take * 2;
      done += take;
    }
    return done;
  }

  bool picturesEnded(uint32_t ms) const override { return !havePending_ && ms >= lastMs_; }

 private:
  bool openStream(Stream& stream, AVMediaType type) {
    const int index = av_find_best_stream(format_.get(), type, -1, -1, nullptr, 0);
    if (index < 0) return false;
    stream.codec = openDecoder(format_.get(), index);
    if (!stream.codec) return false;
    stream.index = index;
    stream.timeBase = format_->streams[index]->time_base;
    return true;
  }

  bool openResampler() {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, request_.sampleRate, &audio_.codec->ch_layout,
                            audio_.codec->sample_fmt, audio_.codec->sample_rate, 0, nullptr) < 0) {
      return false;
    }
    resample_.reset(raw);
    return swr_init(resample_.get()) >= 0;
  }

  // The next packet of `stream`, from its queue or the file; nullptr at the end of the file.
  Packet nextPacket(Stream& stream) {
    if (!stream.queue.empty()) {
      Packet p = std::move(stream.queue.front());
      stream.queue.pop_front();
      return p;
    }
    while (true) {
      Packet p(av_packet_alloc());
      if (!p || av_read_frame(format_.get(), p.get()) < 0) return nullptr;
      if (p->stream_index == stream.index) return p;
      Stream& other = p->stream_index == video_.index ? video_ : audio_;
      if (p->stream_index != other.index) continue;
      other.queue.push_back(std::move(p));
      if (other.queue.size() > kQueueLimit) other.queue.pop_front();
    }
  }

  // Receives the stream's next frame into `frame`, feeding packets as the decoder asks; false at its end.
  bool decodeFrame(Stream& stream, AVFrame* frame) {
    while (!stream.ended) {
      const int received = avcodec_receive_frame(stream.codec.get(), frame);
      if (received == 0) return true;
      if (received != AVERROR(EAGAIN)) {
        stream.ended = true;
        break;
      }
      Packet p = stream.inputEnded ? nullptr : nextPacket(stream);
      if (!p) {
        if (stream.inputEnded) {
          stream.ended = true;
          break;
        }
        stream.inputEnded = true;
        avcodec_send_packet(stream.codec.get(), nullptr);  // drain
        continue;
      }
      avcodec_send_packet(stream.codec.get(), p.get());  // a damaged packet is skipped
    }
    return false;
  }

  uint32_t toMs(int64_t pts, AVRational base) const {
    if (pts == AV_NOPTS_VALUE) return lastMs_;
    const int64_t start = format_->streams[video_.index]->start_time;
    const int64_t ms = av_rescale_q(pts - (start == AV_NOPTS_VALUE ? 0 : start), base, AVRational{1, 1000});
    return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
  }

  bool nextPicture() {
    havePending_ = decodeFrame(video_, pending_.get());
    if (havePending_) {
      pendingMs_ = std::max(toMs(pending_->best_effort_timestamp, video_.timeBase), lastMs_);
      lastMs_ = pendingMs_;
    }
    return havePending_;
  }

  bool decodeSound() {
    if (audio_.index < 0 || !decodeFrame(audio_, work_.get())) {
      if (audio_.index >= 0 && !flushed_) return flushResampler();
      return false;
    }
    const int capacity = swr_get_out_samples(resample_.get(), work_->nb_samples);
    if (capacity <= 0) return true;
    sound_.resize(static_cast<size_t>(capacity) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(sound_.data())};
    const int got = swr_convert(resample_.get(), planes, capacity, const_cast<const uint8_t**>(work_->extended_data),
                                work_->nb_samples);
    sound_.resize(static_cast<size_t>(std::max(got, 0)) * 2);
    return true;
  }

  bool flushResampler() {
    flushed_ = true;
    const int capacity = swr_get_out_samples(resample_.get(), 0);
    if (capacity <= 0) return false;
    sound_.resize(static_cast<size_t>(capacity) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(sound_.data())};
    const int got = swr_convert(resample_.get(), planes, capacity, nullptr, 0);
    sound_.resize(static_cast<size_t>(std::max(got, 0)) * 2);
    return got > 0;
  }

  MovieRequest request_;
  std::unique_ptr<AVFormatContext, FormatClose> format_;
  Stream video_, audio_;
  std::unique_ptr<SwsContext, ScaleFree> scale_;
  std::unique_ptr<SwrContext, ResampleFree> resample_;
  Frame pending_, latest_, work_;
  bool havePending_ = false;
  uint32_t pendingMs_ = 0, lastMs_ = 0;
  std::vector<int16_t> sound_;  // resampled sound not yet read
  size_t soundPos_ = 0;
  bool flushed_ = false;
};

}  // namespace

}  // namespace tavrin::platform

// The module's entry: a new movie the caller owns, or nullptr.
extern "C" __attribute__((visibility("default"))) tavrin::platform::Movie* tavrinOpenMovie(
    const tavrin::platform::MovieRequest* request) {
  using tavrin::platform::FfmpegMovie;
  if (request->width <= 0 || request->height <= 0 || request->sampleRate <= 0) return nullptr;
  av_log_set_level(AV_LOG_QUIET);  // a damaged movie is skipped without a message
  auto movie = std::make_unique<FfmpegMovie>(*request);
  if (!movie->open()) return nullptr;
  return movie.release();
}
static_assert(std::is_same_v<decltype(&tavrinOpenMovie), tavrin::platform::OpenMovieEntry>);
