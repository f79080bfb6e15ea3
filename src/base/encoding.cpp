#include "base/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tavrin::base {
namespace {

const char* iconvName(CodePage cp) {
  switch (cp) {
    case CodePage::Utf8: return "UTF-8";
    case CodePage::ShiftJis: return "CP932";
    case CodePage::Gbk: return "GBK";
  }
  return "UTF-8";
}

class Converter {
 public:
  Converter(CodePage from, CodePage to) : cd_(iconv_open(iconvName(to), iconvName(from))) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; returns the number of input bytes consumed and appends to out.
  // Stops at the first byte sequence that cannot be converted.
  size_t run(std::string_view in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - srcLeft;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> convert(std::string_view input, CodePage from, CodePage to) {
  if (from == to) return std::string(input);
  Converter conv(from, to);
  if (!conv.ok()) return std::nullopt;
  std::string out;
  if (conv.run(input, out) != input.size()) return std::nullopt;
  return out;
}

std::string convertLossy(std::string_view input, CodePage from, CodePage to) {
  Converter conv(from, to);
  std::string out;
  if (!conv.ok()) return std::string(input);
  const std::string_view replacement = to == CodePage::Utf8 ? "\xEF\xBF\xBD" : "?";
  while (!input.empty()) {
    size_t used = conv.run(input, out);
    input.remove_prefix(used);
    if (input.empty()) break;
    out += replacement;  // skip one undecodable byte and carry on
    input.remove_prefix(1);
  }
  return out;
}

bool isShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::string foldUpper(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    if (isShiftJisLeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;  // the trail byte may look like a–z but is part of the character
    } else if (out[i] >= 'a' && out[i] <= 'z') {
      out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
  }
  return out;
}

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char x = text[i], y = prefix[i];
    if (x != y) {
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    // Lead bytes are equal here, so both texts have a character at the same place; its trail byte
    // must match exactly.
    if (isShiftJisLeadByte(static_cast<unsigned char>(text[i])) && ++i < prefix.size() && text[i] != prefix[i]) {
      return false;
    }
  }
  return true;
}

std::string truncateShiftJis(std::string_view s, size_t maxBytes) {
  size_t end = 0;
  while (end < s.size()) {
    const size_t width = isShiftJisLeadByte(static_cast<unsigned char>(s[end])) ? 2 : 1;
    if (end + width > maxBytes) break;
    end += width;
  }
  return std::string(s.substr(0, std::min(end, s.size())));
}

bool equalsFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithFolded(a, b); }

}  // namespace tavrin::base
