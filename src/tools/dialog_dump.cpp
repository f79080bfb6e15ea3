/*
 * Writes a dialog's name and its fields() into the "dialog" object of the JSON state dump,
 * converting each field's variant to a number, a string or an array of strings.
 */
#include "tools/dialog_dump.h"

#include <variant>

namespace tavrin::tools {

void dumpDialog(base::JsonWriter& json, const Dialog* dialog) {
  json.key("dialog").beginObject();
  // With no dialog, "open" is an empty string and "fields" is an empty object, so the shape of the
  // output stays the same.
  json.key("open").value(dialog ? std::string(dialog->name()) : std::string());
  json.key("fields").beginObject();
  for (const DialogField& field : dialog ? dialog->fields() : std::vector<DialogField>{}) {
    json.key(field.name);
    if (const int* number = std::get_if<int>(&field.value)) {
      json.value(static_cast<int64_t>(*number));
    } else if (const std::string* text = std::get_if<std::string>(&field.value)) {
      json.value(*text);
    } else {
      json.beginArray();
      for (const std::string& item : std::get<std::vector<std::string>>(field.value)) json.value(item);
      json.endArray();
    }
  }
  json.endObject();
  json.endObject();
}

}  // namespace tavrin::tools
