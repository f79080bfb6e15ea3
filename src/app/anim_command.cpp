// `tavrin anim`: makes animation entries from PNG frames and inspects them.
#include <cstdio>
#include <optional>

#include "app/cli.h"
#include "base/json_writer.h"
#include "authoring/anim_encoder.h"
#include "graphics/animation.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/png_io.h"
#include "persist/atomic_file.h"

namespace tavrin::app {

using base::JsonWriter;

namespace {

// Printed by parseCommandArgs for --help. The exit statuses it lists are the ones this file
// returns: fail and usageError give 2, and info gives 1 when its problems list is not empty.
constexpr const char* kAnimUsage =
    "usage: tavrin anim create [--period MS] [--quality Q] [--sound FILE] OUT FRAME.png...\n"
    "       tavrin anim info FILE\n"
    "\n"
    "create  writes an animation entry from frames of one size: frame 0 a key frame, a frame equal to the\n"
    "        one before a frame without a picture, a frame whose changed rectangle (grown to 16-pixel\n"
    "        blocks) covers less than half the picture a partial frame, any other a key frame. Frames are\n"
    "        JPEG at quality Q (default 90), shown every MS milliseconds (default 100; for animq 33 and 15\n"
    "        mean 33 1/3 and 66 2/3). The sound (a stream-coded WADY file or a RIFF WAVE file) is stored as\n"
    "        it is. Prints the frame count and the count of each kind. Pack entries into zr_anim.qar with\n"
    "        'tavrin qar create --layout G zr_anim.qar ENTRY...'.\n"
    "info    prints an entry's header and frame table as JSON with the problems found: tables, frames or\n"
    "        the sound outside the entry, or a frame that is not JPEG. Exit status 1 when there are any.\n"
    "\n"
    "Exit status: 0 on success, 1 when info finds problems, 2 on bad usage or a file that cannot be read.\n";

int fail(const std::string& message) { return commandError("anim", message); }

// Reads option `name` as a whole decimal int within [low, high]. An absent option gives
// `fallback`. Trailing text ("90x"), a value out of range, or std::stoi throwing on non-digits or
// overflow all give nullopt, which the caller reports as a usage error. For example, "--quality 0"
// with low 1 is rejected.
std::optional<int> number(const ParsedArgs& parsed, const std::string& name, int fallback, int low, int high) {
  const auto text = parsed.value(name);
  if (!text) return fallback;
  try {
    size_t used = 0;
    const int value = std::stoi(*text, &used);
    if (used == text->size() && value >= low && value <= high) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// pos[0] is "create", pos[1] the output and pos[2..] the frames in order. Options are checked
// before any file is read, and the first unreadable or non-PNG frame returns 2 before anything is
// written.
int create(const ParsedArgs& parsed) {
  const auto& pos = parsed.positional;
  if (pos.size() < 3) return usageError("anim", "create needs OUT and at least one FRAME.png");
  const auto period = number(parsed, "--period", 100, 1, 1000000);
  const auto quality = number(parsed, "--quality", 90, 1, 100);
  if (!period) return usageError("anim", "--period must be a whole number of milliseconds from 1");
  if (!quality) return usageError("anim", "--quality must be from 1 to 100");
  authoring::AnimEncodeOptions options;
  options.period = *period;
  options.quality = *quality;
  if (const auto soundFile = parsed.value("--sound")) {
    const auto bytes = persist::readWholeFile(*soundFile);
    if (!bytes) return fail("cannot read " + *soundFile);
    options.sound = *bytes;
  }
  std::vector<graphics::Surface> frames;
  for (size_t i = 2; i < pos.size(); ++i) {
    const auto bytes = persist::readWholeFile(pos[i]);
    if (!bytes) return fail("cannot read " + pos[i]);
    std::string error;
    // The surface is appended first and readPng fills it in place, so frames keeps the
    // command-line order.
    frames.emplace_back();
    if (!graphics::readPng(*bytes, frames.back(), nullptr, nullptr, &error)) return fail(pos[i] + ": " + error);
  }
  std::vector<uint8_t> entry;
  authoring::AnimEncodeStats stats;
  // encodeAnimation signals failure with a non-empty message; the output file is only written once
  // the whole entry is encoded.
  if (std::string error = authoring::encodeAnimation(frames, options, entry, &stats); !error.empty()) return fail(error);
  std::string error;
  if (!persist::writeFileAtomic(pos[1], entry, &error)) return fail(error);
  // The kind counts come from the encoder's stats, not from the frames vector.
  std::printf("%s: %zu frames (%d key, %d partial, %d repeated), %zu bytes\n", pos[1].c_str(), frames.size(),
              stats.keyFrames, stats.partialFrames, stats.repeatFrames, entry.size());
  return 0;
}

// Every frame with data must decode as JPEG.
void checkFrames(const graphics::AnimEntry& entry, std::span<const uint8_t> bytes, std::vector<std::string>& problems) {
  // One surface is reused for every decode; only the success or failure of each decode matters
  // here.
  graphics::Surface picture;
  for (size_t i = 0; i < entry.frames.size(); ++i) {
    const std::span<const uint8_t> data = graphics::animFrameData(bytes, entry.frames[i]);
    // A frame for which animFrameData gives no bytes is skipped, not counted as a problem.
    if (data.empty()) continue;
    std::string error;
    // When only the signature check fails, `error` stays empty and the message is printed without
    // the parenthesised detail.
    if (!graphics::looksLikeJpeg(data) || !graphics::decodeJpeg(data, picture, &error)) {
      problems.push_back("frameTable[" + std::to_string(i) + "]: not a JPEG picture" +
                         (error.empty() ? "" : " (" + error + ")"));
    }
  }
}

int info(const std::string& file) {
  const auto bytes = persist::readWholeFile(file);
  if (!bytes) return fail("cannot read " + file);
  std::vector<std::string> problems;
  const std::optional<graphics::AnimEntry> entry = graphics::readAnimEntry(*bytes, &problems);
  // Frame data are decoded only when the entry was read and checkAnimEntry accepted its bounds.
  if (entry && graphics::checkAnimEntry(*entry, bytes->size(), &problems)) checkFrames(*entry, *bytes, problems);
  // If readAnimEntry failed, a default entry is printed so the JSON keeps the same keys, and the
  // problems array explains why.
  const graphics::AnimEntry shown = entry.value_or(graphics::AnimEntry{});
  JsonWriter json;
  json.beginObject();
  json.key("frames").value(static_cast<int64_t>(shown.frames.size()));
  for (const auto& [name, value] : {std::pair{"period", shown.period}, {"width", shown.width}, {"height", shown.height},
                                    {"soundLength", shown.soundLength}, {"soundOffset", shown.soundOffset}}) {
    json.key(name).value(static_cast<int64_t>(value));
  }
  json.key("frameTable").beginArray();
  for (const graphics::AnimFrame& f : shown.frames) {
    json.beginObject();
    json.key("kind").value(static_cast<int64_t>(f.kind));
    json.key("x").value(static_cast<int64_t>(f.x));
    json.key("y").value(static_cast<int64_t>(f.y));
    json.key("offset").value(static_cast<int64_t>(f.offset));
    json.key("size").value(static_cast<int64_t>(f.size));
    json.endObject();
  }
  json.endArray();
  json.key("problems").beginArray();
  for (const std::string& p : problems) json.value(p);
  json.endArray();
  json.endObject();
  std::printf("%s\n", json.text().c_str());
  // Exit 1 when any problem was found at any stage, even though the JSON was printed.
  return problems.empty() ? 0 : 1;
}

}  // namespace

int runAnimCommand(Args args) {
  int exitCode = 0;
  // All three options are accepted by the parser for every subcommand, so info has to reject them
  // itself.
  auto parsed = parseCommandArgs(args, {{"--period"}, {"--quality"}, {"--sound"}}, "anim", kAnimUsage, exitCode);
  if (!parsed) return exitCode;
  const auto& pos = parsed->positional;
  // create checks its own argument count.
  if (!pos.empty() && pos[0] == "create") return create(*parsed);
  if (pos.size() == 2 && pos[0] == "info") {
    if (parsed->has("--period") || parsed->has("--quality") || parsed->has("--sound")) {
      return usageError("anim", "info takes no options");
    }
    return info(pos[1]);
  }
  return usageError("anim", "expected 'create OUT FRAME.png...' or 'info FILE'");
}

}  // namespace tavrin::app
