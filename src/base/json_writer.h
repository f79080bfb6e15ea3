#pragma once
// A small streaming JSON writer: the state dump and the tools' reports. Strings must be UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::base {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(bool flag);
  // A value that is already JSON text (a number, a quoted string, null).
  JsonWriter& raw(std::string_view json);

  const std::string& text() const { return out_; }

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace tavrin::base
