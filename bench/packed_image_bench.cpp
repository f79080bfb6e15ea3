// Picture decoding beside its floors, in the same run: the PackedImage decoder against zlib inflate of
// the same pixels (the "ratio" is zlib's time over ours, so higher is better: output bytes per second as
// a multiple of zlib's), and the engine's JPEG path against a bare libjpeg-turbo decode to BGR (ratio:
// ours over bare). The picture is an 800 × 600 drawing with flat areas, gradients and outlines; set
// TAVRIN_BENCH_PICTURE to a PNG file to measure another picture as well. The demo game's backgrounds
// are measured too, as its build encoded them (BM_PackedImageDecodeDemo…).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "authoring/image_encoder.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/packed_image.h"
#include "graphics/png_io.h"
#include "paired_timing.h"
#include "persist/atomic_file.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

using authoring::StageChoice;

struct Picture {
  std::string name;
  Surface pixels;
};

std::vector<Picture> pictures() {
  std::vector<Picture> list = {{"Drawing", fixtures::drawingPicture(kScreenWidth, kScreenHeight)}};
  if (const char* path = std::getenv("TAVRIN_BENCH_PICTURE")) {
    Surface s;
    if (auto bytes = persist::readWholeFile(path); bytes && readPng(*bytes, s)) list.push_back({"Given", s});
  }
  return list;
}

std::vector<uint8_t> deflated(const Surface& s) {
  uLongf size = compressBound(s.pixels.size());
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, s.pixels.data(), s.pixels.size(), 9);
  out.resize(size);
  return out;
}

void inflateInto(const std::vector<uint8_t>& deflatedBytes, std::vector<uint8_t>& out) {
  uLongf size = out.size();
  if (uncompress(out.data(), &size, deflatedBytes.data(), deflatedBytes.size()) != Z_OK) std::abort();
}

// libjpeg-turbo with nothing around it: the decoder, a memory source, BGR rows into a ready buffer.
void bareJpegDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t{cinfo.output_width} * 3;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = out.data() + (cinfo.output_scanline + i) * stride;
    jpeg_read_scanlines(&cinfo, rows, count);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

void registerPacked(const Picture& p, const char* stages, authoring::PackedImageOptions options, bool reference) {
  const auto file = std::make_shared<std::vector<uint8_t>>(*authoring::encodePackedImage(p.pixels, options));
  const auto zlib = std::make_shared<std::vector<uint8_t>>(deflated(p.pixels));
  const auto bytes = static_cast<int64_t>(p.pixels.pixels.size());
  const std::string name = "BM_PackedImageDecode" + p.name + "/" + stages + (reference ? "/reference" : "");
  benchmark::RegisterBenchmark(name.c_str(), [file, zlib, bytes, reference](benchmark::State& state) {
    Surface target;
    PackedImageScratch scratch;
    std::vector<uint8_t> inflated(static_cast<size_t>(bytes));
    bench::timePaired(
        state,
        [&] { benchmark::DoNotOptimize(reference ? decodePackedImageReference(*file, target) : decodePackedImage(*file, target, scratch)); },
        [&] { inflateInto(*zlib, inflated); }, bytes);
    state.counters["ratio"] = 1 / state.counters["ratio"];  // zlib time over ours
    state.counters["file_bytes"] = static_cast<double>(file->size());
    state.counters["zlib_bytes"] = static_cast<double>(zlib->size());
  })->UseManualTime()->Unit(benchmark::kMicrosecond);
}

void registerJpeg(const Picture& p) {
  const auto file = std::make_shared<std::vector<uint8_t>>(fixtures::jpegFile(p.pixels, 90));
  const auto bytes = static_cast<int64_t>(p.pixels.pixels.size());
  benchmark::RegisterBenchmark(("BM_JpegDecode" + p.name).c_str(), [file, bytes](benchmark::State& state) {
    Surface target;
    graphics::PixelBuffer scratch;
    std::vector<uint8_t> bare(static_cast<size_t>(bytes));
    bench::timePaired(state, [&] { benchmark::DoNotOptimize(decodeJpeg(*file, target, scratch)); },
                      [&] { bareJpegDecode(*file, bare); }, bytes);
  })->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// The demo's background files as built, each against zlib on its own pixels.
void registerDemoBackgrounds() {
  for (const char* name : {"A01", "A02", "A03", "A04"}) {
    const auto file = persist::readWholeFile(std::string(TAVRIN_BENCH_DEMO_DIR) + "/work/pictures/" + name);
    Surface pixels;
    if (!file || !decodePackedImage(*file, pixels)) continue;
    const auto packed = std::make_shared<std::vector<uint8_t>>(*file);
    const auto zlib = std::make_shared<std::vector<uint8_t>>(deflated(pixels));
    const auto bytes = static_cast<int64_t>(pixels.pixels.size());
    benchmark::RegisterBenchmark((std::string("BM_PackedImageDecodeDemo") + name + "/auto").c_str(),
                                 [packed, zlib, bytes](benchmark::State& state) {
                                   Surface target;
                                   PackedImageScratch scratch;
                                   std::vector<uint8_t> inflated(static_cast<size_t>(bytes));
                                   bench::timePaired(
                                       state, [&] { benchmark::DoNotOptimize(decodePackedImage(*packed, target, scratch)); },
                                       [&] { inflateInto(*zlib, inflated); }, bytes);
                                   state.counters["ratio"] = 1 / state.counters["ratio"];
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

const int kRegistered = [] {
  registerDemoBackgrounds();
  for (const Picture& p : pictures()) {
    registerPacked(p, "auto", {}, false);
    registerPacked(p, "auto", {}, true);
    registerPacked(p, "lz", {StageChoice::Off, StageChoice::Off}, false);
    registerPacked(p, "lz+delta", {StageChoice::Off, StageChoice::On}, false);
    registerPacked(p, "lz+runs", {StageChoice::On, StageChoice::Off}, false);
    registerPacked(p, "lz+runs+delta", {StageChoice::On, StageChoice::On}, false);
    registerJpeg(p);
  }
  return 0;
}();

}  // namespace
}  // namespace tavrin::graphics
