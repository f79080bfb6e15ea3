/*
 * Encodes a surface as a JPEG held in memory through libjpeg. encodeJpeg sets up the compressor
 * and lets chooseScans pick the scan layout, then feeds the rows one at a time and copies the
 * library's buffer into a vector. The scan script vector stays alive until compression finishes
 * because cinfo points into it.
 */
#include "authoring/jpeg_encoder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace tavrin::authoring {
namespace {

void chooseScans(jpeg_compress_struct& cinfo, JpegScans scans, std::vector<jpeg_scan_info>& script) {
  if (scans == JpegScans::Progressive) jpeg_simple_progression(&cinfo);
  if (scans != JpegScans::EveryCoefficient) return;
  // EveryCoefficient gives one interleaved DC scan, then one scan per component for each AC
  // coefficient 1–63: 1 + 3×63 = 190 scans.
  script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});  // every component's DC first
  for (int c = 0; c < 3; ++c) {
    for (int k = 1; k < 64; ++k) script.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
  }
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
}

}  // namespace

std::vector<uint8_t> encodeJpeg(const graphics::Surface& picture, int quality, bool subsample, JpegScans scans) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  // The defaults depend on in_color_space, so they come after it and before the quality and
  // sampling changes they would reset.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (!subsample) {
    // A factor of 1 for every component turns off chroma subsampling (4:4:4).
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  std::vector<jpeg_scan_info> script;
  chooseScans(cinfo, scans, script);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes a non-const row pointer but only reads it while compressing.
    JSAMPROW row = const_cast<uint8_t*>(picture.row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The memory destination allocates the buffer, so it is copied out and then freed with free.
  std::vector<uint8_t> file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

}  // namespace tavrin::authoring
