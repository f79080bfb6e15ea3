#pragma once
// The dialogs' section of the state dump.
#include "base/json_writer.h"
#include "tools/dialog.h"

namespace tavrin::tools {

// "dialog": the modal dialog open (nullptr for none) and its controls' values by their input names.
void dumpDialog(base::JsonWriter& json, const Dialog* dialog);

}  // namespace tavrin::tools
