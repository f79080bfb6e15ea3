/*
 * Implements `tavrin script`: it checks for exactly three positional words, then encode reads the
 * whole input, drops a leading UTF-8 byte-order mark and hands the text to the script codec, while
 * decode hands the stored bytes to the codec and reports each line it could not read as Shift-JIS.
 * Each mode writes its output through the atomic file writer, and encode writes only after the
 * codec accepted the whole script.
 */
#include <cstdio>

#include "app/cli.h"
#include "authoring/script_codec.h"
#include "persist/atomic_file.h"

namespace tavrin::app {
namespace {

constexpr const char* kScriptUsage =
    "usage: tavrin script encode IN.txt OUT\n"
    "       tavrin script decode IN OUT.txt\n"
    "\n"
    "encode  converts a UTF-8 script (LF or CR LF line ends) to the stored form: Shift-JIS, every line\n"
    "        ended by NUL, every byte negated. A character without a Shift-JIS form, a line over 2047\n"
    "        bytes or a script over 262144 bytes is an error naming the line.\n"
    "decode  converts a stored script back to UTF-8 text, one line per script line.\n";

int encode(const std::string& in, const std::string& out) {
  std::string readError;
  // UINTMAX_MAX as the read limit accepts input of any length here; the size limit of a script is
  // enforced by the encoder's own error.
  auto source = persist::readWholeFile(in, UINTMAX_MAX, &readError);
  if (!source) return usageError("script", readError);
  std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
  // substr(0, 3) on shorter text returns only the bytes present, so a file of fewer than three
  // bytes never matches and is kept whole.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte-order mark
  authoring::EncodedScript encoded = authoring::encodeScript(text);
  if (!encoded.ok()) {
    std::fprintf(stderr, "tavrin script: %s: %s\n", in.c_str(), encoded.error.c_str());
    // An encoding error exits with status 2 before anything is written, printing the encoder's
    // message after the input path.
    return 2;
  }
  std::string error;
  if (!persist::writeFileAtomic(out, encoded.bytes, &error)) return usageError("script", error);
  return 0;
}

int decode(const std::string& in, const std::string& out) {
  std::string readError;
  auto stored = persist::readWholeFile(in, UINTMAX_MAX, &readError);
  if (!stored) return usageError("script", readError);
  authoring::DecodedScript decoded = authoring::decodeScript(*stored);
  // Lossy lines are only warnings: the text, with U+FFFD in their place, is still written and the
  // status stays 0.
  for (int line : decoded.lossyLines) {
    std::fprintf(stderr, "tavrin script: %s: line %d: bytes that are not Shift-JIS, shown as U+FFFD\n", in.c_str(),
                 line);
  }
  std::string error;
  if (!persist::writeFileAtomic(out, decoded.text, &error)) return usageError("script", error);
  return 0;
}

}  // namespace

int runScriptCommand(Args args) {
  int exitCode = 0;
  // The empty option list means no options are accepted; when parsing returns nothing, exitCode
  // holds the status to return.
  auto parsed = parseCommandArgs(args, {}, "script", kScriptUsage, exitCode);
  if (!parsed) return exitCode;
  const auto& pos = parsed->positional;
  // Anything but the mode word and two paths, including an unknown mode, is a usage error.
  if (pos.size() != 3 || (pos[0] != "encode" && pos[0] != "decode")) {
    return usageError("script", "expected 'encode IN OUT' or 'decode IN OUT'");
  }
  return pos[0] == "encode" ? encode(pos[1], pos[2]) : decode(pos[1], pos[2]);
}

}  // namespace tavrin::app
