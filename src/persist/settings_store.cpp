// The settings file is INI text:
//
//   [Software\Korvadelle\ZENFO]
//   FONTSIZE=19
//
// A section line holds the key path in brackets; each value is one Name=Value line in the section above it.
// Blank lines and lines whose first non-blank byte is ';' or '#' are comments. The reader trims blanks
// (space, tab, CR) around the section name, the value name and the value; a line it cannot read is skipped,
// and so are values outside any section or below an unreadable section line. Bytes 0x80 and up are kept as
// they are, so a file that is not UTF-8 still loads.
//
// Escapes, the same in all three fields. A backslash followed by one of these is an escape:
//   \\ backslash   \n line feed   \r carriage return   \t tab   \s space   \xHH the byte with hex value HH
// A backslash followed by anything else (or nothing) stands for itself, which keeps key paths readable.
// The writer escapes: every control byte (below 0x20, and 0x7F); a space at either end of a field; '=' in
// value names, and '[', ';', '#' at their start; '[' and ']' in section names; and a backslash whenever the
// text written after it would otherwise be read as an escape, or it ends the field. Non-letters use \xHH.
#include "persist/settings_store.h"

#include "persist/atomic_file.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/encoding.h"

namespace tavrin::persist {
namespace fs = std::filesystem;
namespace {

// Larger files are not settings; refusing them keeps a stray file from exhausting memory.
constexpr uintmax_t kMaxFileBytes = 16u << 20;
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char kHexDigits[] = "0123456789ABCDEF";

enum class Field { Section, Name, Value };

std::string_view trim(std::string_view s, std::string_view blanks = kBlanks) {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The bytes that make a following backslash an escape (a backslash itself is handled by the writer).
bool isEscapeLetter(char c) { return c == 'n' || c == 'r' || c == 't' || c == 's' || c == 'x'; }

bool needsEscape(std::string_view raw, size_t i, Field field) {
  const char c = raw[i];
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return true;
  if (c == ' ' && (i == 0 || i + 1 == raw.size())) return true;
  if (field == Field::Name) return c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'));
  if (field == Field::Section) return c == '[' || c == ']';
  return false;
}

// A backslash may stand for itself only when the next byte is written plainly and is no escape letter.
bool backslashStandsAlone(std::string_view raw, size_t i, Field field) {
  const size_t next = i + 1;
  if (next >= raw.size() || raw[next] == '\\') return false;
  return !needsEscape(raw, next, field) && !isEscapeLetter(raw[next]);
}

void appendEscape(std::string& out, char c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case ' ': out += "\\s"; return;
    default: break;
  }
  const auto u = static_cast<unsigned char>(c);
  out += "\\x";
  out += kHexDigits[u >> 4];
  out += kHexDigits[u & 15];
}

std::string encode(std::string_view raw, Field field) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\') {
      out += backslashStandsAlone(raw, i, field) ? "\\" : "\\\\";
    } else if (needsEscape(raw, i, field)) {
      appendEscape(out, raw[i]);
    } else {
      out += raw[i];
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the escape at s[i] (a backslash) into `out`; returns the bytes used, 0 when it is no escape.
size_t decodeEscape(std::string_view s, size_t i, std::string& out) {
  if (i + 1 >= s.size()) return 0;
  switch (s[i + 1]) {
    case '\\': out += '\\'; return 2;
    case 'n': out += '\n'; return 2;
    case 'r': out += '\r'; return 2;
    case 't': out += '\t'; return 2;
    case 's': out += ' '; return 2;
    case 'x': break;
    default: return 0;
  }
  if (i + 3 >= s.size()) return 0;
  const int high = hexValue(s[i + 2]);
  const int low = hexValue(s[i + 3]);
  if (high < 0 || low < 0) return 0;
  out += static_cast<char>(high * 16 + low);
  return 4;
}

std::string decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t used = s[i] == '\\' ? decodeEscape(s, i, out) : 0;
    if (used == 0) out += s[i];
    i += used == 0 ? 1 : used;
  }
  return out;
}

struct Line {
  enum class Kind { Skip, Section, BadSection, Value } kind = Kind::Skip;
  std::string first;   // the section name, or the value name
  std::string second;  // the value
};

Line readLine(std::string_view raw) {
  const std::string_view line = trim(raw);
  if (line.empty() || line.front() == ';' || line.front() == '#') return {};
  if (line.front() == '[') {
    if (line.size() < 2 || line.back() != ']') return {Line::Kind::BadSection, {}, {}};
    return {Line::Kind::Section, decode(trim(line.substr(1, line.size() - 2))), {}};
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return {Line::Kind::Value, decode(trim(line.substr(0, eq))), decode(trim(line.substr(eq + 1)))};
}

std::optional<int32_t> parseDecimal(std::string_view text) {
  std::string_view s = trim(text, " \t");
  // from_chars takes no '+', and after one it would accept "-5" too, so a digit must follow it.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
  if (auto bytes = readWholeFile(file_, kMaxFileBytes, &loadError_)) {
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (text.starts_with(kUtf16LeBom) || text.starts_with(kUtf16BeBom)) {
      // Read as UTF-8 it would hold nothing, and the first write would empty it: left as it is.
      loadError_ = file_.string() + ": UTF-16 text; settings files are UTF-8";
      loadFailed_ = true;
      return;
    }
    parse(text);
    loadError_.clear();
    return;
  }
  std::error_code ec;
  loadFailed_ = fs::status(file_, ec).type() != fs::file_type::not_found;
  if (!loadFailed_) loadError_.clear();
}

bool SettingsStore::has(std::string_view section, std::string_view name) const {
  return findValue(section, name) != nullptr;
}

std::string SettingsStore::readString(std::string_view section, std::string_view name,
                                      std::string_view fallback) const {
  const Value* value = findValue(section, name);
  return std::string(value ? std::string_view(value->text) : fallback);
}

int32_t SettingsStore::readInt(std::string_view section, std::string_view name, int32_t fallback) const {
  const Value* value = findValue(section, name);
  if (value == nullptr) return fallback;
  return parseDecimal(value->text).value_or(fallback);
}

bool SettingsStore::writeString(std::string_view section, std::string_view name, std::string_view value) {
  put(section, name, value);
  return save();
}

bool SettingsStore::writeInt(std::string_view section, std::string_view name, int32_t value) {
  return writeString(section, name, std::to_string(value));
}

bool SettingsStore::writeInts(std::string_view section, std::span<const NamedInt> values) {
  for (const auto& [name, value] : values) put(section, name, std::to_string(value));
  return save();
}

std::string SettingsStore::serialize() const {
  std::string out;
  for (const Section& section : sections_) {
    if (!out.empty()) out += '\n';
    out += '[';
    out += encode(section.name, Field::Section);
    out += "]\n";
    for (const Value& value : section.values) {
      out += encode(value.name, Field::Name);
      out += '=';
      out += encode(value.text, Field::Value);
      out += '\n';
    }
  }
  return out;
}

void SettingsStore::parse(std::string_view text) {
  sections_.clear();
  sectionIndex_.clear();
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  std::optional<std::string> current;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const Line line = readLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.kind == Line::Kind::Section) current = line.first;
    if (line.kind == Line::Kind::BadSection) current.reset();
    if (line.kind == Line::Kind::Value && current) put(*current, line.first, line.second);
  }
}

// Names are looked up by their folded form, so a file of any size loads in linear time.
SettingsStore::Section* SettingsStore::findSection(std::string_view name) {
  auto it = sectionIndex_.find(text::foldUpper(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const SettingsStore::Section* SettingsStore::findSection(std::string_view name) const {
  return const_cast<SettingsStore*>(this)->findSection(name);
}

const SettingsStore::Value* SettingsStore::findValue(std::string_view section, std::string_view name) const {
  const Section* found = findSection(section);
  if (found == nullptr) return nullptr;
  auto it = found->index.find(text::foldUpper(name));
  return it == found->index.end() ? nullptr : &found->values[it->second];
}

// Sections exist only while they hold a value, so an empty one never reaches the file.
void SettingsStore::put(std::string_view section, std::string_view name, std::string_view value) {
  Section* target = findSection(section);
  if (target == nullptr) {
    sectionIndex_.emplace(text::foldUpper(section), sections_.size());
    target = &sections_.emplace_back(Section{std::string(section), {}, {}});
  }
  auto [it, added] = target->index.emplace(text::foldUpper(name), target->values.size());
  if (!added) {
    target->values[it->second].text = value;
    return;
  }
  target->values.push_back(Value{std::string(name), std::string(value)});
}

// A file that exists but could not be read is never replaced, so the player's settings are not lost.
// A settings file that is a link (kept elsewhere by a dotfile manager) is written where it points.
bool SettingsStore::save() const {
  return !loadFailed_ && !inMemoryOnly_ && writeFileIfChanged(file_, serialize(), nullptr, /*throughLink=*/true);
}

}  // namespace tavrin::persist
