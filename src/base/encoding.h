#pragma once
// The one place where text changes code page. Engine text is Shift-JIS (CP932) bytes as stored in the
// archives; a few system texts are GBK. Everything the host, logs and state dumps see is UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::base {

enum class CodePage { Utf8, ShiftJis, Gbk };

// Converts exactly; nullopt when a character has no form in the target code page or the input is invalid.
std::optional<std::string> convert(std::string_view input, CodePage from, CodePage to);

// Converts for display: invalid or unmappable input becomes U+FFFD (or '?' when the target is not UTF-8).
std::string convertLossy(std::string_view input, CodePage from, CodePage to);

inline std::string sjisToUtf8(std::string_view s) { return convertLossy(s, CodePage::ShiftJis, CodePage::Utf8); }
inline std::string gbkToUtf8(std::string_view s) { return convertLossy(s, CodePage::Gbk, CodePage::Utf8); }
inline std::optional<std::string> utf8ToSjis(std::string_view s) {
  return convert(s, CodePage::Utf8, CodePage::ShiftJis);
}

// The longest prefix of `s` of at most `maxBytes` bytes that does not split a two-byte character.
std::string truncateShiftJis(std::string_view s, size_t maxBytes);

// Whether a Shift-JIS byte starts a two-byte character.
bool isShiftJisLeadByte(unsigned char byte);
// Folds a–z to A–Z and leaves every other byte alone, both bytes of a two-byte character included.
std::string foldUpper(std::string_view s);
// Compare blind to the case of a–z only, in the same way.
bool equalsFolded(std::string_view a, std::string_view b);
bool startsWithFolded(std::string_view text, std::string_view prefix);

}  // namespace tavrin::base

// The text code and its callers name these text::…; they live here, below every folder.
namespace tavrin::text {
using base::CodePage;
using base::convert;
using base::convertLossy;
using base::equalsFolded;
using base::foldUpper;
using base::gbkToUtf8;
using base::isShiftJisLeadByte;
using base::sjisToUtf8;
using base::startsWithFolded;
using base::truncateShiftJis;
using base::utf8ToSjis;
}  // namespace tavrin::text
