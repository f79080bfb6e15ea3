// Makes the demo's movie: 640 × 480 MPEG-1 video at 25 frames a second and MP2 sound (44.1 kHz stereo),
// in an MPEG program stream. Three seconds of a sky turning from dusk to night with a rising moon, over
// a four-note chime.
// Usage: tavrin_demo_movie OUT_FILE
#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

// 25 frames a second for 3 seconds gives 75 pictures.
constexpr int kWidth = 640, kHeight = 480, kFps = 25, kSeconds = 3, kSampleRate = 44100;

// The packet is allocated once and reused by every `encode` call.
struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
};

// Returns false so callers can write `return fail(...)`.
bool fail(const char* what) {
  std::fprintf(stderr, "tavrin_demo_movie: %s\n", what);
  return false;
}

// The stream is added to the muxer before the encoder is configured. The global-header flag must
// be set before `avcodec_open2`. A GOP of 12 means an intra picture about every half second at 25
// fps.
AVCodecContext* openEncoder(Output& out, AVCodecID id, AVStream*& stream) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return nullptr;
  stream = avformat_new_stream(out.format, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (id == AV_CODEC_ID_MPEG1VIDEO) {
    c->width = kWidth;
    c->height = kHeight;
    c->time_base = {1, kFps};
    c->framerate = {kFps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = 2'000'000;
    c->gop_size = 12;
  } else {
    c->sample_rate = kSampleRate;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->bit_rate = 192'000;
    av_channel_layout_default(&c->ch_layout, 2);
    c->time_base = {1, kSampleRate};
  }
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, c) < 0) return nullptr;
  // The muxer may change this time base in `avformat_write_header`, which is why `encode` rescales
  // every packet.
  stream->time_base = c->time_base;
  return c;
}

// Sends `frame` (nullptr to drain) and writes every packet the encoder gives back.
bool encode(Output& out, AVCodecContext* c, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(c, frame) < 0) return fail("an encoder refused a frame");
  // Stops at the first non-zero result: the encoder wants more input, or is fully drained after a
  // null frame.
  while (avcodec_receive_packet(c, out.packet) == 0) {
    av_packet_rescale_ts(out.packet, c->time_base, stream->time_base);
    out.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(out.format, out.packet) < 0) return fail("cannot write a packet");
  }
  return true;
}

// The picture at time t (seconds): the sky's colour shifts and the moon rises along an arc.
void paint(AVFrame* f, double t) {
  // k runs from 0 to 74/75. At t = 1.5 s, k = 0.5 gives moonX = 320 and moonY ≈ 380 − 260 × 0.644
  // ≈ 213. The hill test comes after the moon, so hills cover it.
  const double k = t / kSeconds;
  const double moonX = 120 + 400 * k, moonY = 380 - 260 * std::sin(k * 1.4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double v = static_cast<double>(y) / kHeight;
      double r = (1 - k) * (230 - 120 * v) + k * (20 + 30 * v), g = (1 - k) * (120 + 40 * v) + k * (24 + 40 * v),
             b = (1 - k) * (90 + 60 * v) + k * (70 + 60 * v);
      if (std::hypot(x - moonX, y - moonY) < 40) r = g = b = 245;
      if (y > 400 - 20 * std::sin(x / 60.0)) r = g = b = 16;  // the hills
      // BT.601 studio-range conversion from RGB to Y.
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::clamp(0.257 * r + 0.504 * g + 0.098 * b + 16, 0.0, 255.0));
      // 4:2:0 chroma keeps one sample per 2 × 2 block, taken from its top-left pixel.
      if ((x | y) & 1) continue;
      f->data[1][y / 2 * f->linesize[1] + x / 2] = static_cast<uint8_t>(std::clamp(-0.148 * r - 0.291 * g + 0.439 * b + 128, 0.0, 255.0));
      f->data[2][y / 2 * f->linesize[2] + x / 2] = static_cast<uint8_t>(std::clamp(0.439 * r - 0.368 * g - 0.071 * b + 128, 0.0, 255.0));
    }
  }
}

// The chime: C5, E5, G5, C6, one every 0.6 s, each fading out.
int16_t chime(long sample) {
  // Notes start at 0.2, 0.8, 1.4 and 2.0 s and decay as e^(−3τ). At most four overlap, so the sum
  // stays within ±4, or ±24,000 after scaling.
  static constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.5};
  const double t = static_cast<double>(sample) / kSampleRate;
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    const double start = 0.2 + 0.6 * i;
    if (t < start) continue;
    sum += std::sin(2 * M_PI * kNotes[i] * (t - start)) * std::exp(-3 * (t - start));
  }
  return static_cast<int16_t>(std::clamp(sum * 6000, -32767.0, 32767.0));
}

bool writeMovie(const char* file) {
  Output out;
  if (avformat_alloc_output_context2(&out.format, nullptr, "mpeg", file) < 0) return fail("no MPEG muxer");
  out.video = openEncoder(out, AV_CODEC_ID_MPEG1VIDEO, out.videoStream);
  out.audio = openEncoder(out, AV_CODEC_ID_MP2, out.audioStream);
  if (!out.video || !out.audio) return fail("the MPEG-1 video or MP2 encoder is missing");
  if (avio_open(&out.format->pb, file, AVIO_FLAG_WRITE) < 0) return fail("cannot create the file");
  if (avformat_write_header(out.format, nullptr) < 0) return fail("cannot write the header");
  AVFrame* picture = av_frame_alloc();
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = kWidth;
  picture->height = kHeight;
  AVFrame* sound = av_frame_alloc();
  sound->format = AV_SAMPLE_FMT_S16;
  // Audio frames must carry exactly the encoder's fixed frame size.
  sound->nb_samples = out.audio->frame_size;
  sound->sample_rate = kSampleRate;
  av_channel_layout_copy(&sound->ch_layout, &out.audio->ch_layout);
  if (av_frame_get_buffer(picture, 0) < 0 || av_frame_get_buffer(sound, 0) < 0) return fail("out of memory");
  long sample = 0;
  for (int i = 0; i < kFps * kSeconds; ++i) {
    // The encoder may still hold a reference to the previous buffer, so it is made writable before
    // repainting.
    av_frame_make_writable(picture);
    paint(picture, static_cast<double>(i) / kFps);
    // Video pts counts pictures, matching the 1/25 s time base. Audio pts counts samples.
    picture->pts = i;
    if (!encode(out, out.video, out.videoStream, picture)) return false;
    // Sound up to the end of this picture's time, in the encoder's frame size.
    while (sample < static_cast<long>(i + 1) * kSampleRate / kFps) {
      // After picture i, sound must reach (i + 1) × 1,764 samples. Whole encoder frames overshoot
      // that, so the sound runs up to one frame ahead of the pictures.
      av_frame_make_writable(sound);
      auto* pcm = reinterpret_cast<int16_t*>(sound->data[0]);
      // Packed S16 stereo is interleaved left, right; both channels get the same value.
      for (int s = 0; s < sound->nb_samples; ++s) pcm[2 * s] = pcm[2 * s + 1] = chime(sample + s);
      sound->pts = sample;
      sample += sound->nb_samples;
      if (!encode(out, out.audio, out.audioStream, sound)) return false;
    }
  }
  // A null frame drains each encoder so buffered packets are written before the trailer.
  if (!encode(out, out.video, out.videoStream, nullptr) || !encode(out, out.audio, out.audioStream, nullptr)) {
    return false;
  }
  // The trailer is written before the file is closed.
  av_write_trailer(out.format);
  avio_closep(&out.format->pb);
  av_frame_free(&picture);
  av_frame_free(&sound);
  avcodec_free_context(&out.video);
  avcodec_free_context(&out.audio);
  av_packet_free(&out.packet);
  avformat_free_context(out.format);
  return true;
}

}  // namespace

// Exits 2 on wrong usage, 1 if writing fails and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FILE\n", argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  return writeMovie(argv[1]) ? 0 : 1;
}
