/*
 * Converts scripts between the UTF-8 text writers edit and the engine's stored form. Encoding
 * splits the text into lines, swaps each twin character for its code-page form, converts to
 * Shift-JIS, checks the line and script buffer limits, ends each line with NUL and negates every
 * byte last. Decoding undoes the negation, splits at NUL and converts each line back, noting lines
 * that needed a lossy conversion.
 */
#include "authoring/script_codec.h"

#include "script/script_state.h"
#include "script/script_store.h"
#include "base/encoding.h"

namespace tavrin::authoring {
namespace {

// Characters that Japanese input methods outside Windows produce where the code page has a near twin.
constexpr std::pair<std::string_view, std::string_view> kTwins[] = {
    {"\xE3\x80\x9C", "\xEF\xBD\x9E"},  // WAVE DASH → FULLWIDTH TILDE
    {"\xE2\x80\x96", "\xE2\x88\xA5"},  // DOUBLE VERTICAL LINE → PARALLEL TO
    {"\xE2\x88\x92", "\xEF\xBC\x8D"},  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
    {"\xC2\xA2", "\xEF\xBF\xA0"},      // CENT SIGN → FULLWIDTH CENT SIGN
    {"\xC2\xA3", "\xEF\xBF\xA1"},      // POUND SIGN → FULLWIDTH POUND SIGN
    {"\xC2\xAC", "\xEF\xBF\xA2"},      // NOT SIGN → FULLWIDTH NOT SIGN
};

std::string replaceTwins(std::string_view line) {
  std::string out(line);
  for (const auto& [from, to] : kTwins) {
    // The search resumes after the inserted replacement, so replaced text is never scanned again.
    for (size_t pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + to.size())) {
      out.replace(pos, from.size(), to);
    }
  }
  return out;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // For "a\nb\n" the last cut leaves the text empty, so the loop ends with {"a", "b"} and no
    // empty third line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string lineError(size_t index, const std::string& what) {
  return "line " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

EncodedScript encodeScript(std::string_view utf8) {
  EncodedScript result;
  std::vector<std::string_view> lines = splitLines(utf8);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string> sjis = text::utf8ToSjis(replaceTwins(lines[i]));
    if (!sjis) {
      result.error = lineError(i, "a character has no Shift-JIS form");
      return result;
    }
    // The +1 counts the NUL that ends the line, so a line of kLineBufferSize - 1 bytes still fits.
    if (sjis->size() + 1 > static_cast<size_t>(script::kLineBufferSize)) {
      result.error = lineError(i, "the line is " + std::to_string(sjis->size()) + " bytes; at most " +
                                      std::to_string(script::kLineBufferSize - 1) + " fit");
      return result;
    }
    result.bytes.insert(result.bytes.end(), sjis->begin(), sjis->end());
    result.bytes.push_back(0);
    // The total is checked after each line, including its NUL, so the error names the first line
    // that crosses the limit.
    if (result.bytes.size() > static_cast<size_t>(script::kScriptBufferSize)) {
      result.error = lineError(i, "the script passes " + std::to_string(script::kScriptBufferSize) + " bytes here");
      result.bytes.clear();
      return result;
    }
  }
  // Negation runs only once every line has passed its checks.
  script::negateBytes(result.bytes);
  return result;
}

DecodedScript decodeScript(std::span<const uint8_t> stored) {
  std::vector<uint8_t> plain(stored.begin(), stored.end());
  script::negateBytes(plain);
  DecodedScript result;
  std::string_view rest(reinterpret_cast<const char*>(plain.data()), plain.size());
  int lineNumber = 0;
  while (!rest.empty()) {
    ++lineNumber;
    // Stored data normally ends with NUL, which empties the rest; bytes after the last NUL still
    // decode as a final line.
    size_t end = rest.find('\0');
    std::string_view line = rest.substr(0, end);
    std::optional<std::string> utf8 = text::convert(line, text::CodePage::ShiftJis, text::CodePage::Utf8);
    if (!utf8) result.lossyLines.push_back(lineNumber);
    // A line that fails strict conversion is still kept, converted lossily, so line numbers stay
    // aligned with the stored script.
    result.text += utf8 ? *utf8 : text::sjisToUtf8(line);
    result.text += '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return result;
}

}  // namespace tavrin::authoring
