// Feeds arbitrary bytes to the WAV reader and writes back whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result = tavrin::audio::parseWav(std::span(data, size));
  if (result.audio) tavrin::audio::buildWav(*result.audio);
  return 0;
}
