// `tavrin image`: converts pictures between PNG and the forms the graphic archives hold.
#include <cstdio>
#include <optional>

#include "app/cli.h"
#include "authoring/image_encoder.h"
#include "graphics/packed_image.h"
#include "graphics/picture_loader.h"
#include "graphics/png_io.h"
#include "persist/atomic_file.h"

namespace tavrin::app {
namespace {

constexpr const char* kImageUsage =
    "usage: tavrin image encode IN.png OUT [--mask MASK_OUT]\n"
    "       tavrin image decode IN OUT.png\n"
    "\n"
    "encode  converts a PNG picture (any colour type; 16-bit samples keep their high byte) to the packed\n"
    "        picture form of the graphic archives zr_gra*.qar, choosing the run-length and delta stages\n"
    "        when they make the file smaller. With --mask the PNG's opacity is written to MASK_OUT as a\n"
    "        packed grey picture of the same size (255 opaque, 0 transparent; all 255 when the PNG has no\n"
    "        opacity); by the engine's naming, a character B... has its mask M... . Without --mask the\n"
    "        opacity is dropped. Prints the size of each file written.\n"
    "decode  converts a packed picture, or a JPEG file as held in zr_gjp.qar, to a 24-bit PNG.\n"
    "\n"
    "Files are written to a temporary file and renamed into place. Exit status: 0 on success, 2 on any error.\n";

// Prints the message through commandError under the command name "image" and returns what
// commandError returns, so callers can return it directly as the exit status.
int fail(const std::string& message) { return commandError("image", message); }

// Encodes one surface to the packed form and writes it atomically to out; returns false after
// printing the error. encodePackedImage yields nothing when the picture exceeds the size limits,
// which is what the message states.
bool writePacked(const graphics::Surface& picture, const std::string& out) {
  const auto packed = authoring::encodePackedImage(picture);
  if (!packed) {
    fail(out + ": a packed picture holds at most 65535 pixels a side and " +
         std::to_string(graphics::kMaxPicturePixels) + " pixels in all");
    return false;
  }
  std::string error;
  if (!persist::writeFileAtomic(out, *packed, &error)) {
    fail(error);
    return false;
  }
  // Reads back the header of the bytes just encoded to report which stages the encoder chose; the
  // flags print as runs+delta+lz, runs+lz, delta+lz or lz.
  const auto header = graphics::readPackedImageHeader(*packed);
  std::printf("%s: %dx%d, %zu bytes (%s%s)\n", out.c_str(), picture.width, picture.height, packed->size(),
              header->flags & graphics::kPackedRunLengthFlag ? "runs+" : "",
              header->flags & graphics::kPackedDeltaFlag ? "delta+lz" : "lz");
  return true;
}

int encode(const std::string& in, const std::string& out, const std::optional<std::string>& maskOut) {
  std::string readError;
  const auto bytes = persist::readWholeFile(in, UINTMAX_MAX, &readError);
  if (!bytes) return fail(readError);
  graphics::Surface picture, mask;
  bool hasAlpha = false;
  std::string error;
  // readPng fills both the picture and its opacity mask, and reports whether the PNG had opacity
  // at all.
  if (!graphics::readPng(*bytes, picture, &mask, &hasAlpha, &error)) return fail(in + ": " + error);
  // Only a warning: the encode still goes ahead, writing the picture without its mask.
  if (hasAlpha && !maskOut) {
    std::fprintf(stderr, "tavrin image: %s: the opacity is dropped (use --mask to keep it)\n", in.c_str());
  }
  // The picture is written before the mask, so if the mask write fails, OUT is already in place
  // and the exit status is still 2.
  if (!writePacked(picture, out)) return 2;
  if (maskOut && !writePacked(mask, *maskOut)) return 2;
  return 0;
}

int decode(const std::string& in, const std::string& out) {
  std::string readError;
  const auto bytes = persist::readWholeFile(in, UINTMAX_MAX, &readError);
  if (!bytes) return fail(readError);
  graphics::Surface picture;
  std::string error;
  // decodePicture reads either form the usage names, packed or JPEG, from the same bytes.
  if (!graphics::decodePicture(*bytes, picture, &error)) return fail(in + ": " + error);
  if (!graphics::writePng(out, picture, &error)) return fail(error);
  return 0;
}

}  // namespace

int runImageCommand(Args args) {
  int exitCode = 0;
  // --mask is the only option and takes a value; when parseCommandArgs stops early it returns
  // nullopt and sets exitCode, which is returned unchanged.
  auto parsed = parseCommandArgs(args, {{"--mask"}}, "image", kImageUsage, exitCode);
  if (!parsed) return exitCode;
  const auto& pos = parsed->positional;
  // Both subcommands take exactly two paths, so three positionals in all: 'encode a.png b' passes,
  // 'encode a.png' is refused.
  if (pos.size() != 3 || (pos[0] != "encode" && pos[0] != "decode")) {
    return usageError("image", "expected 'encode IN.png OUT' or 'decode IN OUT.png'");
  }
  // The parser accepts --mask for either subcommand, so decode refuses it here rather than
  // ignoring it.
  if (pos[0] == "decode" && parsed->has("--mask")) return usageError("image", "--mask belongs to encode");
  // value("--mask") is nullopt when the option is absent, which encode treats as dropping the
  // opacity.
  return pos[0] == "encode" ? encode(pos[1], pos[2], parsed->value("--mask")) : decode(pos[1], pos[2]);
}

}  // namespace tavrin::app
