#pragma once
// Save files built field by field for tests.
#include "persist/save_file.h"

namespace tavrin::fixtures {

// A save with a value in every block: depth 2 (frames "main" and "intro"), the loaded script "text" with
// lineStart 100 and readPos 120, two backlog lines, a description of 2000/01/01 00:00:05.
persist::SaveFile sampleSave();

}  // namespace tavrin::fixtures
