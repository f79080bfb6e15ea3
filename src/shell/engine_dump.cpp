/*
 * Writes the engine's own sections of the state dump into a base::JsonWriter, each function
 * reading one const Engine and adding keyed values to whatever object the caller has open. The
 * functions share no state and need no particular call order. dumpMenu and dumpWindow open and
 * close their own nested objects, while the others add flat keys. Integer fields are cast to
 * int64_t before writing.
 */
#include "shell/engine_dump.h"

#include <algorithm>
#include <array>

#include "base/encoding.h"
#include "persist/settings_dump.h"
#include "script/script_dump.h"
#include "script/system_variables.h"
#include "shell/engine.h"
#include "text/text_dump.h"

namespace tavrin::shell {
namespace {

// Each string is written as it is, so callers must pass UTF-8. An empty vector yields an empty
// array.
void dumpStrings(base::JsonWriter& json, const char* name, const std::vector<std::string>& utf8) {
  json.key(name).beginArray();
  for (const std::string& s : utf8) json.value(s);
  json.endArray();
}

// The trailing return catches a value outside the three enumerators, which the switch does not
// cover; such a mode is reported as "window".
const char* displayModeName(platform::DisplayMode mode) {
  switch (mode) {
    case platform::DisplayMode::Window: return "window";
    case platform::DisplayMode::Borderless: return "borderless";
    case platform::DisplayMode::FullScreen: return "fullscreen";
  }
  return "window";
}

}  // namespace

void dumpPlayModes(base::JsonWriter& json, const Engine& engine) {
  json.key("screenMode").value(static_cast<int64_t>(engine.shell.screenMode));
  json.key("clickWaitKind").value(static_cast<int64_t>(engine.game.script.clickWaitKind));
  json.key("skipLevel").value(static_cast<int64_t>(engine.shell.skipLevel));
  json.key("autoSpeed").value(static_cast<int64_t>(engine.game.vars.s(script::kSysAutoSpeed)));
}

void dumpMenu(base::JsonWriter& json, const Engine& engine) {
  const platform::MenuBarView& view = engine.menuBar.view();
  json.key("menu").beginObject();
  json.key("locked").value(engine.shell.menuLocked);
  json.key("enabled").value(view.enabled);
  // Both lists share one loop. Each pair holds the key and a pointer to the view's vector, so
  // buttons and popup items get the same per-entry layout.
  for (const auto& [name, list] : {std::pair{"buttons", &view.buttons}, {"popupItems", &view.popupItems}}) {
    json.key(name).beginObject();
    for (const platform::MenuEntry& e : *list) {
      // Entries are keyed by their command's name, so two entries with the same command would
      // write the same key twice in one object.
      json.key(platform::menuCommandName(e.command)).beginObject();
      json.key("caption").value(e.caption);
      json.key("enabled").value(e.enabled);
      json.key("visible").value(e.visible);
      json.key("captionColour").value(static_cast<int64_t>(e.captionColour));
      json.endObject();
    }
    json.endObject();
  }
  json.endObject();
}

void dumpPersistence(base::JsonWriter& json, const Engine& engine) {
  const script::VariableTable& vars = engine.game.vars;
  script::dumpFlags(json, "cgSeen", engine.global.cgSeen);
  script::dumpFlags(json, "sceneSeen", engine.global.sceneSeen);
  script::dumpFlags(json, "readMarks", engine.global.readMarks);
  json.key("decisions").beginArray();
  // The count comes from a script variable, so it is clamped before indexing the fixed record. A
  // count of -3 writes an empty array, and one larger than kDecisionRecordBytes writes the whole
  // record.
  const int recorded = std::clamp(vars.s(script::kSysDecisionCount), 0, text::kDecisionRecordBytes);
  for (int i = 0; i < recorded; ++i) json.value(static_cast<int64_t>(engine.game.decisions.bytes[static_cast<size_t>(i)]));
  json.endArray();
  json.key("titleText").value(text::sjisToUtf8(engine.play.titleText));
  json.key("recordStartScript").value(text::sjisToUtf8(engine.game.recordStartScript));
  json.key("textAlreadyRead").value(engine.play.textAlreadyRead);
  // The first ten G values are gathered into a fixed array, the form dumpSettings takes.
  std::array<int32_t, 10> globalValues{};
  for (int i = 0; i < 10; ++i) globalValues[static_cast<size_t>(i)] = vars.g(i);
  // OnMemoryMode is read from the main settings section and is 0 when absent.
  persist::dumpSettings(json, engine.mirror, engine.settings.readInt(persist::kMainSection, "OnMemoryMode", 0),
                        globalValues);
  dumpStrings(json, "notices", engine.persistence.notices);
  text::dumpConfirmBand(json, engine.persistence.confirm);
  dumpStrings(json, "persistErrors", engine.persistence.persistErrors);
}

void dumpWindow(base::JsonWriter& json, const Engine& engine) {
  json.key("window").beginObject();
  json.key("displayMode").value(displayModeName(engine.host.displayMode()));
  json.key("fullScreenActive").value(engine.shell.fullScreenActive);
  json.key("positions").beginArray();
  for (const platform::ScreenPoint& p : engine.host.windowPositionsSet()) {
    // Each position becomes a two-element [x, y] array inside "positions".
    json.beginArray().value(static_cast<int64_t>(p.x)).value(static_cast<int64_t>(p.y)).endArray();
  }
  json.endArray();
  json.endObject();
  json.key("masterVolume").value(static_cast<int64_t>(engine.mixer.masterVolume()));
}

void dumpRun(base::JsonWriter& json, const Engine& engine) {
  json.key("quitRequested").value(engine.shell.quitRequested);
  json.key("interpreterRunning").value(engine.shell.interpreterRunning);
  // "closed" is asked of the engine itself rather than read from the shell state like its
  // neighbours.
  json.key("closed").value(engine.closed());
  json.key("idleCount").value(static_cast<int64_t>(engine.shell.idleCount));
  json.key("timerCount").value(static_cast<int64_t>(engine.shell.timerCount));
  json.key("ticks").value(static_cast<int64_t>(engine.host.ticks()));
}

}  // namespace tavrin::shell
