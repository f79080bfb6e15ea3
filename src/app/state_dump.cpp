/*
 * Builds one JSON object of the engine's state by letting each subsystem append its own section to
 * a shared writer, in a fixed sequence, and returns the finished text.
 */
#include "app/state_dump.h"

#include "base/json_writer.h"
#include "script/system_variables.h"
#include "extras/extras_dump.h"
#include "graphics/graphics_dump.h"
#include "script/script_dump.h"
#include "shell/engine_dump.h"
#include "text/text_dump.h"

namespace tavrin::app {

// Each part writes its own section; this is their order in the file.
std::string dumpState(const shell::Engine& engine) {
  // One writer is passed to every section so they all nest inside the single object opened next;
  // endObject must come last, before text().
  base::JsonWriter json;
  json.beginObject();
  // The variable section also receives engine.global.e alongside the game's variables.
  script::dumpVariables(json, engine.game.vars, engine.global.e);
  script::dumpScript(json, engine.game.script);
  text::dumpTextPage(json, engine.game.text);
  text::dumpChoice(json, engine.play.choice);
  text::dumpLog(json, engine.game.log);
  // The scene section is given a system string variable read through kSysCharacters.
  graphics::dumpScene(json, engine.game.scene, engine.game.vars.s(script::kSysCharacters));
  shell::dumpPlayModes(json, engine);
  shell::dumpMenu(json, engine);
  shell::dumpPersistence(json, engine);
  graphics::dumpObjects(json, engine.objects);
  graphics::dumpAnimation(json, engine.lastAnimation);
  extras::dumpRoll(json, engine.roll);
  extras::dumpMovie(json, engine.movie);
  engine.slotScreen().dump(json);
  text::dumpQuickButtons(json, engine.game.vars, engine.quickButtons);
  engine.backlog().dump(json);
  engine.mapNavigation.dump(json);
  engine.treeMenu.dump(json);
  engine.dialogs.dump(json);
  engine.debugTools.dump(json);
  engine.viewerScreen.dump(json);
  engine.sceneReplay.dump(json);
  shell::dumpWindow(json, engine);
  engine.recollection.dump(json);
  shell::dumpRun(json, engine);
  json.endObject();
  return json.text();
}

}  // namespace tavrin::app
