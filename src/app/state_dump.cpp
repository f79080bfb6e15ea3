#include "app/state_dump.h"

#include <algorithm>
#include <variant>

#include "app/json_writer.h"
#include "base/encoding.h"

namespace tavrin::app {
namespace {

void writeBank(JsonWriter& json, const char* name, const script::VariableTable& vars, int first, int count) {
  json.key(name).beginArray();
  for (int i = 0; i < count; ++i) json.value(static_cast<int64_t>(vars.cells[static_cast<size_t>(first + i)]));
  json.endArray();
}

template <int Bits>
void writeFlags(JsonWriter& json, const char* name, const script::BitArray<Bits>& bits) {
  json.key(name).beginArray();
  for (int i = 0; i < Bits; ++i) {
    if (bits.get(i)) json.value(static_cast<int64_t>(i));
  }
  json.endArray();
}

void writeScript(JsonWriter& json, const script::ScriptState& s) {
  json.key("script").beginObject();
  json.key("current").value(text::sjisToUtf8(s.currentScriptName));
  json.key("loaded").value(text::sjisToUtf8(s.loadedScriptName));
  json.key("readPos").value(static_cast<int64_t>(s.readPos));
  json.key("lineStart").value(static_cast<int64_t>(s.lineStart));
  json.key("scriptSize").value(static_cast<int64_t>(s.scriptSize));
  json.key("needLine").value(s.needLine);
  json.key("callDepth").value(static_cast<int64_t>(s.callDepth));
  json.key("callStack").beginArray();
  for (int i = 0; i < s.callDepth && i < script::kCallStackFrames; ++i) {
    const script::CallFrame& frame = s.callStack[static_cast<size_t>(i)];
    json.beginObject();
    json.key("name").value(text::sjisToUtf8(frame.name));
    json.key("returnPos").value(static_cast<int64_t>(frame.returnPos));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void writeText(JsonWriter& json, const text::TextState& t) {
  json.key("text").beginObject();
  json.key("page").beginArray();
  for (const std::string& row : text::pageRows(t.page)) json.value(text::sjisToUtf8(row));
  json.endArray();
  json.key("cursorRow").value(static_cast<int64_t>(t.page.cursorRow));
  json.key("cursorCol").value(static_cast<int64_t>(t.page.cursorCol));
  json.key("pageCharCount").value(static_cast<int64_t>(t.page.pageCharCount));
  json.key("windowVisible").value(t.windowVisible);
  json.key("windowY").value(static_cast<int64_t>(t.windowY));
  json.key("largeText").value(t.largeText);
  json.key("textColour").value(static_cast<int64_t>(t.textColour));
  json.key("charDelay").value(static_cast<int64_t>(t.charDelay));
  json.key("currentVoice").value(text::sjisToUtf8(t.currentVoice));
  json.endObject();
}

void writeChoice(JsonWriter& json, const text::ChoiceState& c) {
  json.key("choice").beginObject();
  json.key("kind").value(static_cast<int64_t>(c.kind));
  json.key("count").value(static_cast<int64_t>(c.count));
  json.key("hovered").value(static_cast<int64_t>(c.hovered));
  json.key("texts").beginArray();
  for (int i = 1; i <= c.count; ++i) json.value(text::sjisToUtf8(c.entry(i).text));
  json.endArray();
  json.endObject();
}

// The completed log lines; a voice marker reads "@NAME".
void writeBacklog(JsonWriter& json, const text::MessageLog& log) {
  json.key("backlog").beginArray();
  for (int i = 0; i < log.logCount; ++i) json.value(text::sjisToUtf8(log.line(i)));
  json.endArray();
}

void writeScene(JsonWriter& json, const graphics::SceneRecord& scene, const script::VariableTable& vars) {
  json.key("scene").beginObject();
  json.key("background").value(text::sjisToUtf8(scene.backgroundName));
  json.key("char").value(text::sjisToUtf8(scene.charName));
  json.key("rightChar").value(text::sjisToUtf8(scene.rightCharName));
  json.key("S023").value(static_cast<int64_t>(vars.s(23)));
  json.endObject();
}

// The menu bar: whether the input lock holds it, and each button by its control's name.
void writeMenu(JsonWriter& json, const shell::Engine& engine) {
  const platform::MenuBarView& view = engine.menuBar.view();
  json.key("menu").beginObject();
  json.key("locked").value(engine.shell.menuLocked);
  json.key("enabled").value(view.enabled);
  for (const auto& [name, list] : {std::pair{"buttons", &view.buttons}, {"popupItems", &view.popupItems}}) {
    json.key(name).beginObject();
    for (const platform::MenuEntry& e : *list) {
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

void writeStrings(JsonWriter& json, const char* name, const std::vector<std::string>& utf8) {
  json.key(name).beginArray();
  for (const std::string& s : utf8) json.value(s);
  json.endArray();
}

// Every key of the settings table under ZENFO as the engine holds it now.
void writeSettings(JsonWriter& json, const shell::Engine& engine) {
  const persist::SettingsMirror& m = engine.mirror;
  auto integer = [&json](const std::string& name, int64_t value) { json.key(name).value(value); };
  json.key("settings").beginObject();
  json.key("CDDir").value(m.cdDir);
  json.key("GameDir").value(m.gameDir);
  json.key("CDDA_DRV").value(m.cdAudioDrive);
  for (const auto& [name, value] : {std::pair{"Left", m.left}, {"Top", m.top}, {"BGM", m.bgm}, {"Wave", m.wave},
                                    {"Delay", m.delay}, {"GMode", m.gMode}, {"SMode", m.sMode}, {"Clear", m.clear},
                                    {"Seen", m.seen}, {"SkipMode", m.skipMode}, {"BreakonSelect", m.breakOnSelect}}) {
    integer(name, value);
  }
  json.key("FontName").value(m.fontName);
  integer("DirectSoundGlobal", m.directSoundGlobal);
  integer("AnimQuality", m.animQuality);
  integer("TXWStyle", m.txwStyle);
  for (int i = 0; i < 5; ++i) integer("SE" + std::to_string(i), m.se[static_cast<size_t>(i)]);
  for (int i = 0; i < 5; ++i) integer("SE_LVL" + std::to_string(i), m.seLevel[static_cast<size_t>(i)]);
  for (int i = 0; i < 4; ++i) integer("Vol" + std::to_string(i + 1), m.volume[static_cast<size_t>(i)]);
  integer("FONTAA", m.fontAa);
  integer("FONTSIZE", m.fontSize);
  integer("FONTBOLD", m.fontBold);
  integer("OnMemoryMode", engine.settings.readInt(persist::kMainSection, "OnMemoryMode", 0));
  json.key("PlayerName").value(m.playerName);
  json.key("PlayerName2").value(m.playerName2);
  for (int i = 0; i < 10; ++i) integer((i < 10 ? "GV0" : "GV") + std::to_string(i), engine.game.vars.g(i));
  for (const auto& [name, value] : {std::pair{"TXBG_R", m.textBgRed}, {"TXBG_G", m.textBgGreen},
                                    {"TXBG_B", m.textBgBlue}, {"TXBG_A", m.textBgAlpha}}) {
    integer(name, value);
  }
  json.endObject();
}

// The progress sets, the decision record, the band and what saving and loading told the player.
void writePersistence(JsonWriter& json, const shell::Engine& engine) {
  const script::VariableTable& vars = engine.game.vars;
  writeFlags(json, "cgSeen", vars.cgSeen);
  writeFlags(json, "sceneSeen", vars.sceneSeen);
  writeFlags(json, "readMarks", vars.readMarks);
  json.key("decisions").beginArray();
  const int recorded = std::clamp(vars.s(152), 0, text::kDecisionRecordBytes);
  for (int i = 0; i < recorded; ++i) json.value(static_cast<int64_t>(engine.game.decisions.bytes[static_cast<size_t>(i)]));
  json.endArray();
  json.key("titleText").value(text::sjisToUtf8(engine.game.titleText));
  json.key("recordStartScript").value(text::sjisToUtf8(engine.game.recordStartScript));
  json.key("textAlreadyRead").value(engine.game.textAlreadyRead);
  writeSettings(json, engine);
  writeStrings(json, "notices", engine.persistence.notices);
  const text::ConfirmBand& band = engine.persistence.confirm;
  json.key("confirm").beginObject();
  json.key("open").value(band.open);
  json.key("action").value(static_cast<int64_t>(band.action));
  json.key("question").value(text::gbkToUtf8(band.question));
  json.key("yes").value(band.yes);
  json.endObject();
  writeStrings(json, "persistErrors", engine.persistence.persistErrors);
}

void writeObjects(JsonWriter& json, const graphics::ObjectSet& objects) {
  json.key("objects").beginObject();
  json.key("slots").beginArray();
  for (int n = 0; n < graphics::kObjectSlots; ++n) {
    const graphics::ObjectSlot& slot = objects.slots[static_cast<size_t>(n)];
    if (!slot.loaded) continue;
    json.beginObject();
    json.key("slot").value(static_cast<int64_t>(n));
    json.key("width").value(static_cast<int64_t>(slot.work.width));
    json.key("height").value(static_cast<int64_t>(slot.work.height));
    json.endObject();
  }
  json.endArray();
  json.key("buffer").value(objects.bufferExists);
  json.endObject();
}

void writeAnimation(JsonWriter& json, const graphics::AnimationRun& run) {
  json.key("animation").beginObject();
  json.key("played").value(run.played);
  json.key("name").value(run.name);
  json.key("doubled").value(run.doubled);
  json.key("framesDrawn").beginArray();
  for (int frame : run.framesDrawn) json.value(static_cast<int64_t>(frame));
  json.endArray();
  json.key("skipped").value(run.skipped);
  json.key("durationMs").value(static_cast<int64_t>(run.durationMs));
  json.endObject();
}

// The end roll: while it runs, or as the last one left it.
void writeRoll(JsonWriter& json, const extras::RollState& roll) {
  json.key("roll").beginObject();
  json.key("active").value(roll.active);
  json.key("file").value(text::sjisToUtf8(roll.file));
  json.key("textRect").beginArray();
  for (int v : {roll.textRect.x1, roll.textRect.y1, roll.textRect.x2, roll.textRect.y2}) json.value(int64_t{v});
  json.endArray();
  json.key("align").value(int64_t{roll.layout.align});
  json.key("centreVertically").value(roll.layout.centreVertically);
  json.key("paused").value(roll.paused);
  json.endObject();
}

void writeMovie(JsonWriter& json, const extras::MovieState& movie) {
  json.key("movie").beginObject();
  json.key("playing").value(movie.playing);
  json.key("file").value(text::sjisToUtf8(movie.file));
  json.key("framesShown").value(int64_t{movie.framesShown});
  json.key("lastEnd").value(extras::movieEndName(movie.lastEnd));
  json.endObject();
}

void writeSlotScreen(JsonWriter& json, const shell::Engine& engine) {
  const extras::SlotScreen& screen = engine.slotScreen().screen();
  const extras::SlotScreenState& st = screen.state();
  json.key("slotScreen").beginObject();
  json.key("open").value(st.open);
  json.key("mode").value(int64_t{st.mode});
  json.key("page").value(int64_t{st.page});
  json.key("hover").value(int64_t{st.hover});
  json.key("copyMode").value(st.copyMode);
  json.key("dragging").value(st.dragging);
  json.key("slots").beginArray();
  for (const extras::SlotEntry& entry : screen.entries()) {
    json.beginObject();
    json.key("slot").value(int64_t{entry.slot});
    json.key("used").value(entry.used);
    json.key("text").value(text::sjisToUtf8(entry.text));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void writeQuickButtons(JsonWriter& json, const shell::Engine& engine) {
  json.key("quickButtons").beginObject();
  json.key("states").beginArray();
  for (int s = 1; s <= text::kQuickSlots; ++s) json.value(int64_t{engine.game.vars.s(text::kQuickFirstStateVariable + s)});
  json.endArray();
  json.key("hover").value(int64_t{engine.quickButtons.hover});
  json.endObject();
}

void writeBacklogPage(JsonWriter& json, const shell::Engine& engine) {
  const text::BacklogPage& page = engine.backlog().page();
  json.key("backlogPage").beginObject();
  json.key("open").value(page.logOpen);
  json.key("scroll").value(int64_t{page.logScroll});
  json.key("hoverRow").value(int64_t{page.hoverRow});
  json.key("dragMode").value(int64_t{page.dragMode});
  json.key("rows").beginArray();
  for (const std::string& row : page.visibleRows(engine.game.log)) json.value(text::sjisToUtf8(row));
  json.endArray();
  json.endObject();
}

// The town map's day table, the map or chart on the screen, and the selection tree.
void writeMapAndTree(JsonWriter& json, const shell::Engine& engine) {
  json.key("dayTable").beginArray();
  for (const text::DayRow& row : engine.mapNavigation.dayTable) {
    json.beginArray();
    for (int32_t card : row) json.value(int64_t{card});
    json.endArray();
  }
  json.endArray();
  const extras::MapState& map = engine.mapNavigation.state;
  json.key("map").beginObject();
  json.key("open").value(map.open);
  json.key("chart").value(map.chart);
  json.key("chartButton").value(map.chartButton);
  json.key("cards").beginArray();
  for (int32_t card : map.cards) json.value(int64_t{card});
  json.endArray();
  json.key("hover").value(int64_t{map.hover});
  json.key("scroll").value(int64_t{map.scroll});
  json.key("dragging").value(map.draggingThumb);
  json.endObject();
  const extras::TreeState& tree = engine.treeMenu.state;
  json.key("tree").beginObject();
  json.key("open").value(tree.open);
  json.key("tree").value(int64_t{tree.tree});
  json.key("column").value(int64_t{tree.column});
  json.key("columns").beginArray();
  for (int c = 0; c < tree.columnsDrawn; ++c) {
    json.beginArray();
    for (int entry : tree.slots[static_cast<size_t>(c)]) json.value(int64_t{entry});
    json.endArray();
  }
  json.endArray();
  json.key("hoveredTarget").value(text::sjisToUtf8(tree.hoveredTarget));
  json.endObject();
}

// The modal dialog open and its controls' values by their input names.
void writeDialog(JsonWriter& json, const shell::Engine& engine) {
  const tools::Dialog* dialog = engine.dialogs.modal();
  json.key("dialog").beginObject();
  json.key("open").value(dialog ? std::string(dialog->name()) : std::string());
  json.key("fields").beginObject();
  for (const tools::DialogField& field : dialog ? dialog->fields() : std::vector<tools::DialogField>{}) {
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

void writeViewer(JsonWriter& json, const shell::Engine& engine) {
  json.key("cgList").beginArray();
  for (const std::string& name : engine.viewerScreen.cgList) json.value(text::sjisToUtf8(name));
  json.endArray();
  const extras::ViewerState& v = engine.viewerScreen.state;
  const bool open = v.open && engine.shell.screenMode == shell::kScreenCgViewer;
  json.key("viewer").beginObject();
  json.key("open").value(open);
  json.key("page").value(v.open ? v.page : std::string());
  json.key("type").value(static_cast<int64_t>(v.pageType));
  json.key("set").value(static_cast<int64_t>(v.currentSet));
  json.key("setCount").value(static_cast<int64_t>(v.open ? v.setCount : 0));
  json.key("hover").value(static_cast<int64_t>(v.hoverItem));
  json.key("viewing").value(v.viewing);
  json.key("shownCg").value(text::sjisToUtf8(v.shownCg));
  json.key("items").beginArray();
  for (int i = 1; i <= text::kViewItems; ++i) {
    const bool listed = v.open && static_cast<size_t>(v.currentSet) < v.sets.size();
    json.value(static_cast<int64_t>(listed ? v.sets[static_cast<size_t>(v.currentSet)].states[static_cast<size_t>(i)] : 0));
  }
  json.endArray();
  json.key("playing").value(static_cast<int64_t>(v.playing));
  json.key("seen").value(static_cast<int64_t>(v.seen));
  json.key("total").value(static_cast<int64_t>(v.total));
  json.endObject();
}

void writeReplay(JsonWriter& json, const shell::Engine& engine) {
  const auto& point = engine.sceneReplay.returnPoint();
  json.key("replay").beginObject();
  json.key("active").value(point.has_value());
  const char* from = !point ? "" : point->origin == shell::ReplayOrigin::Viewer ? "viewer" : "recollection";
  json.key("from").value(from);
  json.endObject();
}

const char* displayModeName(platform::DisplayMode mode) {
  switch (mode) {
    case platform::DisplayMode::Window: return "window";
    case platform::DisplayMode::Borderless: return "borderless";
    case platform::DisplayMode::FullScreen: return "fullscreen";
  }
  return "window";
}

void writeWindow(JsonWriter& json, const shell::Engine& engine) {
  json.key("window").beginObject();
  json.key("displayMode").value(displayModeName(engine.host.displayMode()));
  json.key("fullScreenActive").value(engine.shell.fullScreenActive);
  json.key("positions").beginArray();
  for (const platform::ScreenPoint& p : engine.host.windowPositionsSet()) {
    json.beginArray().value(static_cast<int64_t>(p.x)).value(static_cast<int64_t>(p.y)).endArray();
  }
  json.endArray();
  json.endObject();
  json.key("masterVolume").value(static_cast<int64_t>(engine.mixer.masterVolume()));
}

// Ints up to (not including) the first 0.
template <typename Range>
void writeEntries(JsonWriter& json, const Range& entries) {
  json.beginArray();
  for (int32_t entry : entries) {
    if (entry == 0) break;
    json.value(static_cast<int64_t>(entry));
  }
  json.endArray();
}

// The scene list (its index is the scene-seen flag) and the recollection screen.
void writeRecollection(JsonWriter& json, const shell::Engine& engine) {
  const text::SceneList& scenes = engine.recollection.scenes();
  json.key("scenes").beginArray();
  for (size_t i = 0; i < scenes.size(); ++i) {
    json.beginObject();
    json.key("text").value(text::sjisToUtf8(scenes.texts[i]));
    json.key("label").value(text::sjisToUtf8(scenes.labels[i]));
    json.endObject();
  }
  json.endArray();
  const extras::RecollectionState& s = engine.recollection.state();
  const persist::RecollectionRecords& records = engine.persistence.recollection;
  json.key("recollection").beginObject();
  json.key("open").value(s.open);
  json.key("tab").value(static_cast<int64_t>(s.tab));
  json.key("subPages").beginArray();
  for (int sub : s.subPage) json.value(static_cast<int64_t>(sub));
  json.endArray();
  json.key("visible").beginArray();
  for (int line : s.visible) json.value(static_cast<int64_t>(line));
  json.endArray();
  json.key("selectedScene").value(static_cast<int64_t>(s.selectedScene));
  json.key("record").value(static_cast<int64_t>(s.record));
  json.key("selectedEntry").value(static_cast<int64_t>(s.selectedEntry));
  json.key("hover").value(static_cast<int64_t>(s.hoverItem));
  json.key("records").beginArray();
  for (const auto& record : records.records) writeEntries(json, record);
  json.endArray();
  json.key("recordNames").beginArray();
  for (const std::string& name : records.names) json.value(text::sjisToUtf8(name));
  json.endArray();
  json.key("playQueue");
  writeEntries(json, s.playQueue);
  json.key("playIndex").value(static_cast<int64_t>(s.playIndex));
  json.endObject();
}

}  // namespace

std::string dumpState(const shell::Engine& engine) {
  const script::VariableTable& vars = engine.game.vars;
  JsonWriter json;
  json.beginObject();
  writeBank(json, "V", vars, script::kBankV, 1000);
  writeBank(json, "P", vars, script::kBankP, 1000);
  writeBank(json, "S", vars, script::kBankS, 1000);
  writeBank(json, "G", vars, script::kBankG, 10);
  writeFlags(json, "E", vars.e);
  writeFlags(json, "F", vars.f);
  writeFlags(json, "T", vars.t);
  json.key("strings").beginArray();
  for (const std::string& slot : vars.strings) json.value(text::sjisToUtf8(slot));
  json.endArray();
  writeScript(json, engine.game.script);
  writeText(json, engine.game.text);
  writeChoice(json, engine.game.choice);
  writeBacklog(json, engine.game.log);
  writeScene(json, engine.game.scene, vars);
  json.key("screenMode").value(static_cast<int64_t>(engine.shell.screenMode));
  json.key("clickWaitKind").value(static_cast<int64_t>(engine.game.script.clickWaitKind));
  json.key("skipLevel").value(static_cast<int64_t>(engine.shell.skipLevel));
  json.key("autoSpeed").value(static_cast<int64_t>(vars.s(26)));
  writeMenu(json, engine);
  writePersistence(json, engine);
  writeObjects(json, engine.objects);
  writeAnimation(json, engine.lastAnimation);
  writeRoll(json, engine.roll);
  writeMovie(json, engine.movie);
  writeSlotScreen(json, engine);
  writeQuickButtons(json, engine);
  writeBacklogPage(json, engine);
  writeMapAndTree(json, engine);
  writeDialog(json, engine);
  writeViewer(json, engine);
  writeReplay(json, engine);
  writeWindow(json, engine);
  writeRecollection(json, engine);
  json.key("quitRequested").value(engine.shell.quitRequested);
  json.key("interpreterRunning").value(engine.shell.interpreterRunning);
  json.key("closed").value(engine.closed());
  json.key("idleCount").value(static_cast<int64_t>(engine.shell.idleCount));
  json.key("timerCount").value(static_cast<int64_t>(engine.shell.timerCount));
  json.key("ticks").value(static_cast<int64_t>(engine.host.ticks()));
  json.endObject();
  return json.text();
}

}  // namespace tavrin::app
