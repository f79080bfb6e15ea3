// Synthesises the demo game's music and sound effects as 16-bit WAV files (22 050 Hz).
// Usage: tavrin_demo_sounds OUT_DIR — writes M01.wav, M02.wav, M31.wav (stereo music; their loop points in
// M01.loop, M02.loop and M31.loop, in seconds), SE01.wav, SSE01.wav, SSE02.wav, SSE05.wav, SSE06.wav, SSE09.wav, SSE11.wav (mono) and LOOP01.wav (a loop).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Track {
  int channels;
  std::vector<double> samples;  // interleaved, −1 … 1
  Track(int c, double seconds) : channels(c), samples(static_cast<size_t>(seconds * kRate) * c, 0.0) {}
  size_t frames() const { return samples.size() / channels; }
  void add(size_t frame, double left, double right) {
    if (frame >= frames()) return;
    samples[frame * channels] += left;
    if (channels == 2) samples[frame * channels + 1] += right;
  }
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A soft electric-piano-like note: a few harmonics with an exponential decay.
void note(Track& t, double start, double length, int midi, double gain, double pan) {
  const double hz = midiHz(midi);
  const size_t first = static_cast<size_t>(start * kRate), count = static_cast<size_t>((length + 0.6) * kRate);
  for (size_t i = 0; i < count; ++i) {
    const double s = double(i) / kRate;
    const double attack = std::min(1.0, s / 0.01);
    const double release = s > length ? std::exp(-(s - length) * 8) : 1.0;
    const double env = attack * release * std::exp(-s * 2.2);
    const double v = std::sin(2 * kPi * hz * s) + 0.35 * std::sin(4 * kPi * hz * s) * std::exp(-s * 4) +
                     0.12 * std::sin(6 * kPi * hz * s) * std::exp(-s * 7);
    t.add(first + i, v * env * gain * (1 - pan), v * env * gain * (1 + pan));
  }
}

void bass(Track& t, double start, double length, int midi, double gain) {
  const double hz = midiHz(midi);
  const size_t first = static_cast<size_t>(start * kRate), count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count; ++i) {
    const double s = double(i) / kRate;
    const double env = std::min(1.0, s / 0.02) * std::min(1.0, (length - s) / 0.05);
    const double v = std::sin(2 * kPi * hz * s) + 0.2 * std::sin(4 * kPi * hz * s);
    t.add(first + i, v * env * gain, v * env * gain);
  }
}

void hat(Track& t, double start, double gain, std::mt19937& rng) {
  std::uniform_real_distribution<double> noise(-1, 1);
  double previous = 0;
  for (size_t i = 0; i < static_cast<size_t>(0.08 * kRate); ++i) {
    const double n = noise(rng), v = n - previous;  // a crude high-pass
    previous = n;
    const double env = std::exp(-double(i) / kRate * 60);
    t.add(static_cast<size_t>(start * kRate) + i, v * env * gain * 0.7, v * env * gain);
  }
}

// Four chords a bar, arpeggiated, with bass and hats; `bars` bars at `bpm`.
Track song(const std::vector<std::vector<int>>& chords, int bpm, int bars, double brightness) {
  const double beat = 60.0 / bpm;
  Track t(2, bars * 4 * beat);
  std::mt19937 rng(7);
  for (int bar = 0; bar < bars; ++bar) {
    const std::vector<int>& chord = chords[bar % chords.size()];
    const double barStart = bar * 4 * beat;
    bass(t, barStart, 2 * beat, chord[0] - 24, 0.22);
    bass(t, barStart + 2 * beat, 2 * beat, chord[0] - 12, 0.16);
    for (int step = 0; step < 8; ++step) {
      const int pitch = chord[static_cast<size_t>(step % chord.size())] + (step >= 4 ? 12 : 0);
      note(t, barStart + step * beat / 2, beat / 2, pitch, 0.13 * brightness, step % 2 ? 0.3 : -0.3);
      if (bar > 0) hat(t, barStart + step * beat / 2, step % 2 ? 0.05 : 0.09, rng);
    }
    note(t, barStart, 3.5 * beat, chord[1] + 12, 0.08, 0);
  }
  return t;
}

Track chime() {
  Track t(1, 0.9);
  note(t, 0, 0.1, 84, 0.35, 0);
  note(t, 0.08, 0.1, 91, 0.3, 0);
  return t;
}

Track click(int midi) {
  Track t(1, 0.25);
  note(t, 0, 0.03, midi, 0.4, 0);
  return t;
}

// Rain: filtered noise whose end runs into its start, so it loops without a seam.
Track rain() {
  Track t(1, 3.0);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<double> raw(t.frames());
  double low = 0;
  for (double& v : raw) {
    low += 0.15 * (noise(rng) - low);
    v = low;
  }
  const size_t fade = kRate / 4;
  for (size_t i = 0; i < t.frames(); ++i) {
    double v = raw[i];
    if (i < fade) v = v * double(i) / fade + raw[t.frames() - fade + i] * (1 - double(i) / fade);
    t.samples[i] = v * 0.5;
  }
  t.samples.resize(t.frames() - fade);
  return t;
}

void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) { put16(out, uint16_t(v & 0xFFFF)), put16(out, uint16_t(v >> 16)); }

bool writeWav(const std::filesystem::path& file, const Track& t) {
  std::ofstream out(file, std::ios::binary);
  const uint32_t bytes = static_cast<uint32_t>(t.samples.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, uint16_t(t.channels));
  put32(out, kRate);
  put32(out, uint32_t(kRate * 2 * t.channels));
  put16(out, uint16_t(2 * t.channels));
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  for (double v : t.samples) put16(out, uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 30000))));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // C – G – Am – F, and a slower, darker Am – F – C – E.
  const Track m01 = song({{60, 64, 67, 72}, {55, 59, 62, 67}, {57, 60, 64, 69}, {53, 57, 60, 65}}, 96, 9, 1.0);
  const Track m02 = song({{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {52, 56, 59}}, 72, 5, 0.8);
  bool ok = writeWav(dir / "M01.wav", m01) && writeWav(dir / "M02.wav", m02) && writeWav(dir / "SE01.wav", chime()) &&
            writeWav(dir / "SSE01.wav", click(79)) && writeWav(dir / "SSE02.wav", click(86)) &&
            writeWav(dir / "SSE05.wav", click(91)) && writeWav(dir / "SSE06.wav", click(74)) &&
            writeWav(dir / "SSE09.wav", click(83)) && writeWav(dir / "SSE11.wav", click(88)) &&
            writeWav(dir / "LOOP01.wav", rain()) &&
            writeWav(dir / "ANIM01.wav", song({{64, 67, 71, 76}, {62, 66, 69, 74}}, 120, 2, 0.9));
  // Both pieces loop after their first bar, which works as an introduction.
  std::ofstream(dir / "M01.loop") << 4 * 60.0 / 96;
  std::ofstream(dir / "M02.loop") << 4 * 60.0 / 72;
  // The recollection screen's piece: a soft F – C – Dm – C, looping after its first bar too.
  const Track m31 = song({{65, 69, 72}, {60, 64, 67}, {62, 65, 69}, {60, 64, 67}}, 84, 5, 0.6);
  ok = ok && writeWav(dir / "M31.wav", m31);
  std::ofstream(dir / "M31.loop") << 4 * 60.0 / 84;
  return ok ? 0 : 1;
}
