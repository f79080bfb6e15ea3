#pragma once
// The little UTF-8 the font code needs: face names come in UTF-8 and character codes leave as Unicode.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::platform::utf8 {

// Decodes one sequence at s[i], advancing i; a malformed byte comes out as itself.
inline char32_t next(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  bool wellFormed = extra > 0 && i + extra < s.size();
  for (int k = 1; wellFormed && k <= extra; ++k) wellFormed = (byte(i + k) & 0xC0) == 0x80;
  if (!wellFormed) return byte(i++);
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
  i += extra + 1;
  return cp;
}

inline void append(std::string& out, char32_t cp) {
  const auto put = [&](unsigned v) { out += static_cast<char>(v); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6)), put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18)), put(0x80 | ((cp >> 12) & 0x3F)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
  }
}

}  // namespace tavrin::platform::utf8
