#pragma once
// The font service on FreeType (rasterising) and fontconfig (finding faces).
#include <memory>

#include "platform/font_service.h"

namespace tavrin::platform {

// Never fails: without a font library or any installed font, every font request gives kNoFont and
// nothing is drawn.
std::unique_ptr<FontService> createFontService();

}  // namespace tavrin::platform
