#include "authoring/lint.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <unordered_map>

#include "authoring/game_scripts.h"
#include "graphics/objects.h"
#include "graphics/picture_loader.h"
#include "resources/game_files.h"
#include "graphics/scene.h"
#include "script/command_args.h"
#include "script/command_table.h"
#include "script/expression.h"
#include "script/script_state.h"
#include "script/script_store.h"
#include "base/encoding.h"
#include "text/message_reader.h"
#include "text/text_page.h"
#include "text/scrolling_screens.h"
#include "text/day_table.h"
#include "text/scene_list.h"
#include "text/tree_definitions.h"
#include "text/view_script.h"

namespace tavrin::authoring {
namespace {

using resources::Archive;
using resources::ArchiveSet;
using script::ScriptState;

// Scripts that only the extra screens read, as data: their lines are never run, so only the checks that
// concern every script apply to them.
constexpr std::string_view kDataScripts[] = {"VIEW", "SYS_FLASHBAK", "SROLL", "MAP", "ENDROLL", "SELTREE", "MAPCTRL"};

constexpr size_t kLineBytesRead = script::kLineBufferSize - 1;
constexpr size_t kDirectNameMax = 32;      // direct

std::string shown(std::string_view sjis) { return "'" + text::sjisToUtf8(sjis) + "'"; }

// Where a jump to a label lands in one script.
struct LabelHit {
  int32_t pos = -1;          // the engine's search result
  bool onLabelLine = false;  // the match is a line ":NAME", not the tail of another line
  int line = 0;              // the line that matched
};

struct Game {
  Game(const ArchiveSet& set, const MovieFiles& movieFiles) : archives(set), movies(movieFiles) {}
  const ArchiveSet& archives;
  const MovieFiles& movies;
  std::map<std::string, GameScript> scripts;  // by folded name, as loadScript finds them
  bool usesV888 = false;                      // some script mentions V888, which rewrites character names
  ScriptState probe;                          // another script, loaded to search its labels
  std::string probeKey;
  std::unordered_map<std::string, LabelHit> labelHits;  // by script key, NUL, folded label
  std::set<std::string> rollFiles;  // folded names that `roll` plays: data, not run
  LintFinding firstMessage;         // where the first message line is (line 0 before one is seen)
};

// The script being checked.
struct Context {
  Game& game;
  const ScriptState& state;
  std::string key;  // folded name
  std::string displayName;
  std::vector<std::string_view> lines;  // whole lines, without their NUL
  std::vector<int32_t> starts;          // offset of each line
  std::vector<LintFinding>& findings;
  int line = 0;  // 1-based line the command checks are looking at

  void report(int atLine, std::string message) { findings.push_back({displayName, atLine, std::move(message)}); }
  void report(std::string message) { report(line, std::move(message)); }
  void report(int atLine, int column, std::string message) {
    findings.push_back({displayName, atLine, std::move(message), column});
  }
  // Where reading goes on after line index i: the start of the next line.
  int32_t after(size_t i) const { return i + 1 < starts.size() ? starts[i + 1] : state.scriptSize; }
};

// The line as the engine holds it: cut to what fits the line buffer.
std::string_view asRead(std::string_view line) { return line.substr(0, std::min(line.size(), kLineBytesRead)); }

std::string_view scriptText(const ScriptState& s) {
  return {reinterpret_cast<const char*>(s.scriptBuffer.data()), static_cast<size_t>(s.scriptSize)};
}

// Lines split at NUL like the script decoder: a final line without NUL counts, a final NUL adds nothing.
void splitLines(Context& ctx) {
  std::string_view rest = scriptText(ctx.state);
  int32_t offset = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\0');
    ctx.lines.push_back(rest.substr(0, end));
    ctx.starts.push_back(offset);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    offset += static_cast<int32_t>(end + 1);
  }
}

// ---- archive searches, in the engine's order ----

bool holdsIn(std::span<const Archive* const> order, std::string_view name) {
  return static_cast<bool>(resources::findInOrder(order, name));
}

bool holdsPicture(const ArchiveSet& a, std::string_view name) { return holdsIn(graphics::graphicArchiveOrder(a), name); }

// RIFF voices of zr_wav3, the WADY voices of zr_wav4 … zr_wav1, then the effects of zr_se0 … zr_se2.
// zr_wav5 is never searched.
bool holdsSound(const ArchiveSet& a, std::string_view name) {
  const Archive* const order[] = {&a.wav[2], &a.wav[3], &a.wav[2], &a.wav[1], &a.wav[0], &a.se[0], &a.se[1], &a.se[2]};
  return holdsIn(order, name);
}

bool holdsAnimation(const ArchiveSet& a, std::string_view name) {
  const Archive* const order[] = {&a.anim[0], &a.anim[1]};
  return holdsIn(order, name);
}

// ---- labels and scripts ----

// The line of `s` that holds offset `pos`, and its 1-based number.
struct LineAt {
  std::string_view text;
  int number = 0;
};

LineAt lineHolding(const ScriptState& s, const std::vector<int32_t>& lineStarts, int32_t pos) {
  std::string_view script = scriptText(s);
  const size_t at = static_cast<size_t>(pos);
  size_t begin = at == 0 ? std::string_view::npos : script.rfind('\0', at - 1);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  size_t end = script.find('\0', at);
  if (end == std::string_view::npos) end = script.size();
  // 1 + the NULs before pos: the line starts at or before it.
  int number = static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), pos) - lineStarts.begin());
  return {script.substr(begin, end - begin), number};
}

bool isLabelLine(std::string_view line, std::string_view label) {
  return !line.empty() && line[0] == ':' && text::equalsFolded(line.substr(1), label);
}

// The search result depends only on the folded name, so each script answers each name once.
LabelHit resolveLabel(Game& game, const std::string& scriptKey, const ScriptState& s, std::string_view label) {
  auto [it, fresh] = game.labelHits.try_emplace(scriptKey + '\0' + text::foldUpper(label));
  LabelHit& hit = it->second;
  if (!fresh) return hit;
  hit.pos = script::findLabel(s, label);
  if (hit.pos < 0) return hit;
  LineAt matched = lineHolding(s, game.scripts.at(scriptKey).lineStarts, hit.pos - 1);
  hit.onLabelLine = isLabelLine(matched.text, label);
  hit.line = matched.number;
  return hit;
}

// A jump to `label` in the script `scriptKey` (`where` names it in the messages when it is another).
void checkLabel(Context& ctx, const ScriptState& target, const std::string& scriptKey, std::string_view label,
                const std::string& where) {
  const std::string in = where.empty() ? "" : " in script " + where;
  if (label.empty()) return ctx.report("no label given");
  LabelHit hit = resolveLabel(ctx.game, scriptKey, target, label);
  if (hit.pos < 0) return ctx.report("label " + shown(label) + " not found" + in);
  // The search takes the first ":NAME" at the end of any line, so another line's tail may win.
  if (hit.onLabelLine) return;
  ctx.report("label " + shown(label) + in + " is first matched by the end of line " + std::to_string(hit.line) +
             ", so the jump lands after that line");
}

// The script `name` as loadScript would find it, ready for label searches; nullptr (with a finding)
// when it does not load.
const ScriptState* targetScript(Context& ctx, std::string_view name) {
  std::string key = text::foldUpper(name);
  if (key == ctx.key) return &ctx.state;
  auto it = ctx.game.scripts.find(key);
  if (it == ctx.game.scripts.end()) {
    ctx.report("script " + shown(name) + " not found");
    return nullptr;
  }
  if (it->second.load != script::LoadResult::Loaded) {
    ctx.report("script " + shown(name) + " does not load: " + it->second.loadProblem);
    return nullptr;
  }
  if (ctx.game.probeKey != key) {
    const std::vector<uint8_t>& bytes = it->second.bytes;
    script::setScriptBytes(ctx.game.probe, bytes);
    ctx.game.probeKey = key;
  }
  return &ctx.game.probe;
}

void checkScriptTarget(Context& ctx, std::string_view line, int index) {
  const script::ScriptTarget target = script::splitScriptTarget(
      line, static_cast<size_t>(script::kCommandTable[static_cast<size_t>(index)].argumentOffset));
  if (target.file.empty()) return ctx.report("no script name given");
  const ScriptState* script = targetScript(ctx, target.file);
  if (!script || !target.hasLabel) return;
  const bool same = script == &ctx.state;
  checkLabel(ctx, *script, text::foldUpper(target.file), target.label, same ? "" : shown(target.file));
}

// ---- command checks ----

void checkCommandLine(Context& ctx, std::string_view line);

void checkGo(Context& ctx, std::string_view line, int index) {
  checkLabel(ctx, ctx.state, ctx.key, script::commandArgument(line, index), "");
}

void checkChain(Context& ctx, std::string_view line, int index) { checkScriptTarget(ctx, line, index); }

void checkCall(Context& ctx, std::string_view line, int index) {
  std::string_view argument = script::commandArgument(line, index);
  if (!argument.empty() && argument[0] == '$') return;  // the name is a string slot's, known only at run time
  checkScriptTarget(ctx, line, index);
}

// The then-part is split as the engine splits it: a command or an assignment runs at once, anything
// else is a label.
void checkIf(Context& ctx, std::string_view line, int index) {
  const script::IfLine parts = script::splitIfLine(line);
  if (!parts.closed) return ctx.report("no ')' closes the condition, so it is never true");
  std::string_view then = parts.thenPart;
  if (then.empty()) return ctx.report("nothing follows the condition");
  if (then[0] == '*' || then[0] == '@') {
    return checkCommandLine(ctx, then.substr(0, std::min(then.size(), script::kThenPartMaxBytes)));
  }
  if (then[0] != '!') checkLabel(ctx, ctx.state, ctx.key, then, "");
}

void requirePicture(Context& ctx, std::string_view name) {
  if (name.empty()) return ctx.report("no picture name given");
  if (!holdsPicture(ctx.game.archives, name)) ctx.report("picture " + shown(name) + " not found");
}

std::string maskName(std::string name) {
  name[0] = 'M';
  return name;
}

bool characterPresent(const ArchiveSet& a, const std::string& name) {
  return holdsPicture(a, name) && holdsPicture(a, maskName(name));
}

void checkCharacter(Context& ctx, std::string_view name) {
  const std::string picture(name);
  const ArchiveSet& a = ctx.game.archives;
  if (characterPresent(a, picture)) return;
  if (ctx.game.usesV888 && characterPresent(a, graphics::rewriteCharacterName(picture))) return;
  if (!holdsPicture(a, picture)) return ctx.report("picture " + shown(picture) + " not found");
  ctx.report("mask " + shown(maskName(picture)) + " of picture " + shown(picture) + " not found");
}

// The picture name as `gra` and `grb` parse it; its first letter says what it is.
void checkDisplayImage(Context& ctx, std::string_view line, int index) {
  const std::string name = graphics::parseImageCommand(script::commandArgument(line, index)).name;
  if (name.empty()) return ctx.report("no picture name given");
  switch (name[0]) {
    case 'A': case 'a': return requirePicture(ctx, name);
    case 'B': case 'b': return checkCharacter(ctx, name);
    case 'S': case 's': return;  // a solid colour
    default:
      ctx.report("picture " + shown(name) + " is no background (A…), character (B…) or colour (S…): nothing is shown");
  }
}

void checkPartsload(Context& ctx, std::string_view line, int index) {
  std::string_view argument = script::commandArgument(line, index);
  size_t comma = argument.find(',');
  requirePicture(ctx, argument.substr(0, comma));
  if (comma != std::string_view::npos) requirePicture(ctx, argument.substr(comma + 1));
}

void checkDirect(Context& ctx, std::string_view line, int index) {
  std::string_view argument = script::commandArgument(line, index);
  requirePicture(ctx, argument.substr(0, std::min({argument.find(','), argument.size(), kDirectNameMax})));
}

// The name runs to the end of the line, blanks included. A category-4 effect ("SEH4…") is checked as
// written, which is what plays while its level settings keep their default 0.
void checkSound(Context& ctx, std::string_view line, int index) {
  std::string_view name = script::commandArgument(line, index);
  const std::string kind = index == script::kCmdVoice ? "voice" : "sound";
  if (name.empty()) return ctx.report("no " + kind + " name given");
  if (holdsSound(ctx.game.archives, name)) return;
  const bool inWav5 = resources::findEntry(ctx.game.archives.wav[4], name) >= 0;
  ctx.report(kind + " " + shown(name) + " not found" +
             (inWav5 ? " (zr_wav5.qar holds it, but sounds are never looked up there)" : ""));
}

void checkMusic(Context& ctx, std::string_view line, int index) {
  std::string_view argument = script::commandArgument(line, index);
  int32_t number = script::parseDecimal(argument);
  if (number == 0) {
    if (argument.find_first_of("0123456789") == std::string_view::npos) {
      ctx.report("music " + shown(argument) + " is not a number, so it stops the music");
    }
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", static_cast<int>(number));
  if (resources::findEntry(ctx.game.archives.bgm, name) < 0) {
    ctx.report("music " + std::to_string(number) + " not found (no " + name + " in zr_bgm.qar)");
  }
}

// The name ends at the first comma; "animq" takes its arguments one byte later than "anim".
// roll NAME: the end roll reads NAME from the script archives, as data.
void checkRoll(Context& ctx, std::string_view line, int index) {
  const std::string_view name = script::commandArgument(line, index);
  const auto it = ctx.game.scripts.find(text::foldUpper(name));
  if (it == ctx.game.scripts.end()) return ctx.report("roll file " + shown(name) + " is not a script of the game");
  if (it->second.load != script::LoadResult::Loaded) {
    ctx.report("roll file " + shown(name) + " does not load: " + it->second.loadProblem);
  }
}

// movie NAME: a plain file of the game directory that opens as a movie.
void checkMovie(Context& ctx, std::string_view line, int index) {
  const std::string_view name = script::commandArgument(line, index);
  if (!resources::isPlainFileName(text::sjisToUtf8(name))) {
    return ctx.report("movie " + shown(name) + " is not a plain file name: it is never played");
  }
  const MovieFiles& movies = ctx.game.movies;
  if (movies.gameDir.empty()) return;
  const std::filesystem::path file = resources::gameFilePath(movies.gameDir, name);
  if (file.empty()) return ctx.report("movie " + shown(name) + " not found in the game directory");
  if (movies.opens && !movies.opens(file)) ctx.report("movie " + shown(name) + " does not open as a movie");
}

void checkAnimation(Context& ctx, std::string_view line, int index) {
  const bool doubled = text::startsWithFolded(line.substr(1), "animq");
  size_t offset = static_cast<size_t>(script::kCommandTable[static_cast<size_t>(index)].argumentOffset) + (doubled ? 1 : 0);
  std::string_view argument = offset < line.size() ? line.substr(offset) : std::string_view{};
  std::string_view name = argument.substr(0, argument.find(','));
  if (name.empty()) return ctx.report("no animation name given");
  if (!holdsAnimation(ctx.game.archives, name)) ctx.report("animation " + shown(name) + " not found");
}

// obj_load n,NAME: the picture after the first comma.
void checkObject(Context& ctx, std::string_view line, int index) {
  const graphics::ObjectCommand command = graphics::matchObjectCommand(script::commandArgument(line, index));
  if (command.op != graphics::ObjectOp::Load) return;
  const size_t comma = command.arguments.find(',');
  if (comma == std::string_view::npos) return ctx.report("obj_load needs a slot and a picture name");
  requirePicture(ctx, command.arguments.substr(comma + 1));
}

// The data scripts of the scrolling text screen and the credits roll, named as scripts load them.
void requireDataScript(Context& ctx, std::string_view name, std::string_view what) {
  if (!ctx.game.scripts.count(text::foldUpper(name))) {
    ctx.report(std::string(what) + " reads the script '" + std::string(name) + "', which the game lacks");
  }
}

void checkSroll(Context& ctx, std::string_view, int) { requireDataScript(ctx, "sroll", "the scrolling text screen"); }

void checkSpecial(Context& ctx, std::string_view line, int index) {
  const std::string_view argument = script::commandArgument(line, index);
  if (!argument.empty() && argument[0] == '5') requireDataScript(ctx, "endroll", "the credits roll");
}

// save, load and naviload open the slot screen, which draws its four pages.
void checkSlotScreen(Context& ctx, std::string_view, int) {
  for (const char* name : {"sl_load", "sl_save", "sl_edit", "sl_parts"}) {
    if (!holdsPicture(ctx.game.archives, name)) ctx.report("the slot screen's picture '" + std::string(name) + "' not found");
  }
}

// The decoded bytes of a script of the game that loads, or nothing.
std::string_view loadedScriptText(const Game& game, std::string_view name) {
  const auto found = game.scripts.find(text::foldUpper(name));
  if (found == game.scripts.end() || found->second.load != script::LoadResult::Loaded) return {};
  return {reinterpret_cast<const char*>(found->second.bytes.data()), found->second.bytes.size()};
}

// idomap: the day table with a line for each of the 18 days, the five places' scripts and the pictures
// of the map and the chart.
void checkIdomap(Context& ctx, std::string_view, int) {
  static constexpr std::string_view kPlaces[] = {"I_MON", "I_SAKA", "O_SAKA", "A_TUJI", "S_DORI"};
  static constexpr std::string_view kPictures[] = {"sys_map",       "sys_mapparts",  "sys_hkds",
                                                   "A5000",         "sys_mtrx_light", "sys_mtrx",
                                                   "sys_mtrx_m",    "sys_mtrx_face", "sys_mtrx_ret"};
  requireDataScript(ctx, "mapctrl", "the town map");
  const size_t days = text::readDayTable(loadedScriptText(ctx.game, "mapctrl")).size();
  if (ctx.game.scripts.count("MAPCTRL") && days < static_cast<size_t>(text::kMapDays)) {
    ctx.report("the town map's day table 'mapctrl' has " + std::to_string(days) + " day lines; the map needs " +
               std::to_string(text::kMapDays));
  }
  for (std::string_view place : kPlaces) {
    if (!ctx.game.scripts.count(text::foldUpper(place))) ctx.report("the town map's place script " + shown(place) + " not found");
  }
  for (std::string_view picture : kPictures) requirePicture(ctx, picture);
}

// seltree n: the trees of "seltree" and the buttons' picture.
void checkSeltree(Context& ctx, std::string_view, int) {
  requireDataScript(ctx, "seltree", "the selection tree");
  requirePicture(ctx, "sys_st");
}

// kaisou: the scene list and the recollection screen's pictures.
void checkKaisou(Context& ctx, std::string_view, int) {
  requireDataScript(ctx, text::kSceneListScript, "the recollection screen");
  for (std::string_view picture : {"ss_kaiso", "ss_btn", "ss_tab"}) requirePicture(ctx, picture);
}

// A scene replay item's "flag,script[:label]": the script and the label must exist.
void checkReplayItem(Context& ctx, std::string_view value) {
  const std::vector<std::string_view> fields = text::viewFields(value);
  const std::string_view target = fields.size() > 1 ? fields[1] : std::string_view{};
  if (target.empty()) return ctx.report("a scene replay item names no script");
  const size_t colon = target.find(':');
  const std::string_view file = target.substr(0, colon);
  const ScriptState* script = targetScript(ctx, file);
  if (script && colon != std::string_view::npos) {
    checkLabel(ctx, *script, text::foldUpper(file), target.substr(colon + 1), script == &ctx.state ? "" : shown(file));
  }
}

// One set block of a page: its three pictures, and by the page's type the gallery's CGs or the scenes.
void checkViewSet(Context& ctx, const std::vector<text::ViewEntry>& block, int type) {
  for (const text::ViewEntry& e : block) {
    if (e.key == "GRA") {
      for (std::string_view name : text::viewFields(e.value)) requirePicture(ctx, name);
    } else if (text::viewItemNumber(e.key) > 0 && type == text::kViewGallery) {
      for (std::string_view name : text::itemCgNames(e.value)) {
        if (!holdsPicture(ctx.game.archives, name)) ctx.report("the gallery's CG " + shown(name) + " not found");
      }
    } else if (text::viewItemNumber(e.key) > 0 && type == text::kViewSceneReplay) {
      checkReplayItem(ctx, e.value);
    }
  }
}

// viewer NAME: the page ":NAME" of "view", its pictures (the plate and the digits too), and what its items
// name.
void checkViewer(Context& ctx, std::string_view line, int index) {
  requireDataScript(ctx, text::kViewScript, "the viewer");
  const std::string_view page = script::commandArgument(line, index);
  text::ViewScriptReader reader(loadedScriptText(ctx.game, text::kViewScript));
  if (!reader.seekPage(page)) {
    if (ctx.game.scripts.count("VIEW")) ctx.report("the viewer's page " + shown(page) + " is not in 'view'");
    return;
  }
  int type = 0, sets = 0;
  for (const text::ViewEntry& e : reader.readBlock()) {
    if (e.key == "TYPE") type = script::parseDecimal(e.value);
    if (e.key == "SET") sets = script::parseDecimal(e.value);
    if (e.key == "PLATE" || e.key == "GRA") requirePicture(ctx, text::viewFields(e.value)[0]);
  }
  requirePicture(ctx, "sys_vwnum");
  for (int set = 0; set < std::clamp(sets, 1, text::kMaxViewSets); ++set) {
    checkViewSet(ctx, reader.readBlock(text::kMaxSetEntries), type);
  }
}

using CommandCheck = void (*)(Context&, std::string_view line, int index);

struct CommandCheckEntry {
  int command;
  CommandCheck check;
};

// What each command's line is checked for; a command may have several entries.
constexpr CommandCheckEntry kCommandChecks[] = {
    {script::kCmdGo, checkGo},
    {script::kCmdChain, checkChain},
    {script::kCmdCall, checkCall},
    {script::kCmdIf, checkIf},
    {script::kCmdGra, checkDisplayImage},
    {script::kCmdGrb, checkDisplayImage},
    {script::kCmdPartsload, checkPartsload},
    {script::kCmdDirect, checkDirect},
    {script::kCmdVoice, checkSound},
    {script::kCmdSe, checkSound},
    {script::kCmdSeloop, checkSound},
    {script::kCmdMusic, checkMusic},
    {script::kCmdAnim, checkAnimation},
    {script::kCmdObj, checkObject},
    {script::kCmdSroll, checkSroll},
    {script::kCmdSpecial, checkSpecial},
    {script::kCmdRoll, checkRoll},
    {script::kCmdMovie, checkMovie},
    {script::kCmdSave, checkSlotScreen},
    {script::kCmdLoad, checkSlotScreen},
    {script::kCmdNaviload, checkSlotScreen},
    {script::kCmdIdomap, checkIdomap},
    {script::kCmdSeltree, checkSeltree},
    {script::kCmdKaisou, checkKaisou},
    {script::kCmdViewer, checkViewer},
};

std::string unknownCommand(std::string_view line) {
  std::string_view word = line.substr(1, line.find(' ', 1) - 1);
  if (word.empty()) return "'" + std::string(line.substr(0, 1)) + "' without a command name";
  // "*go" and "*music" alone: the names that take an argument end with a blank.
  if (word.size() + 1 == line.size() && script::matchCommand(std::string(line) + " ") >= 0) {
    return "unknown command " + shown(word) + " (it needs a blank and its argument)";
  }
  return "unknown command " + shown(word);
}

void checkCommandLine(Context& ctx, std::string_view line) {
  int index = script::matchCommand(line);
  if (index < 0) return ctx.report(unknownCommand(line));
  for (const CommandCheckEntry& entry : kCommandChecks) {
    if (entry.command == index) entry.check(ctx, line, index);
  }
}

// ---- whole-script checks ----

// The rows a page of text needs, placed by the engine's own rules, read straight down the script: a row the
// layout does not show is drawn outside the window. Where reading may arrive from elsewhere (a label, a
// case of a list) the rows above are unknown, so that page is not judged.
class PageRows {
 public:
  explicit PageRows(Context& ctx) : ctx_(ctx) {}

  void line(size_t i, std::string_view line) {
    line_ = static_cast<int>(i + 1);
    if (line.empty()) return nextRow();
    switch (line[0]) {
      case '\\': case '~': case '+': return newPage();
      case '*': case '@': return command(line);
      case ':': case '{': unknown_ = true; return;
      case '=': case '!': case ';': case '}': return;
      case '>': return message(line.substr(1), true);
      default: return message(line, false);
    }
  }

 private:
  void newPage() {
    page_.clear();
    largeText_ = false;
    reported_ = unknown_ = false;
  }
  void nextRow() {
    page_.cursorCol = 0;
    ++page_.cursorRow;
  }
  void command(std::string_view line) {
    if (script::matchCommand(line) != script::kCmdMode) return;
    novel_ = script::parseDecimal(script::commandArgument(line, script::kCmdMode)) != 0;
    newPage();
  }
  void place(std::span<const uint8_t> bytes, bool nameLine) {
    const text::TextLayout layout = novel_ ? text::novelLayout() : text::windowLayout(422);
    const text::Placement placed = text::placeChar(page_, layout, bytes, nameLine, largeText_, 0);
    if (placed.row < layout.rows || reported_ || unknown_) return;
    reported_ = true;
    ctx_.report(line_, "the page needs more than the " + std::to_string(layout.rows) + " rows the " +
                           (novel_ ? "screen" : "window") + " shows: row " + std::to_string(placed.row + 1) +
                           " is drawn outside it");
  }
  // Mark-up is skipped; [1] and [2] switch large text; the page marks end the line.
  void message(std::string_view text, bool nameLine) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '[') {
        const size_t close = text.find(']', i);
        const std::string_view body = text.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
        if (body == "1" || body == "2") largeText_ = body == "2";
        i = close == std::string_view::npos ? text.size() : close + 1;
        continue;
      }
      if (text[i] == '%') {
        i = text.find_first_not_of("0123456789", i + 1);
        if (i == std::string_view::npos) break;
        continue;
      }
      const size_t n = text::isShiftJisLeadByte(bytes[i]) && i + 1 < text.size() ? 2 : 1;
      const uint32_t code = n == 2 ? uint32_t{bytes[i]} << 8 | bytes[i + 1] : bytes[i];
      if (code == text::kPageWaitMark || code == text::kNewPageMark) return newPage();
      if (code == text::kInPageWaitMark) break;
      place(std::span(bytes + i, n), nameLine);
      i += n;
    }
    nextRow();
  }

  Context& ctx_;
  text::TextPage page_;
  bool novel_ = false, largeText_ = false, reported_ = false, unknown_ = false;
  int line_ = 0;
};

// The first message line of a run script, for the quick buttons' picture (one finding for the game).
bool isMessageLine(std::string_view line) {
  return !line.empty() && std::string_view("*@!:;}{\\~+=").find(line[0]) == std::string_view::npos;
}

void noteMessageLine(Context& ctx) {
  if (ctx.game.firstMessage.line != 0) return;
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    if (!isMessageLine(ctx.lines[i])) continue;
    ctx.game.firstMessage = {ctx.displayName, static_cast<int>(i + 1), ""};
    return;
  }
}

void checkPageRows(Context& ctx) {
  PageRows rows(ctx);
  for (size_t i = 0; i < ctx.lines.size(); ++i) rows.line(i, asRead(ctx.lines[i]));
}

void checkShiftJis(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    if (!text::convert(ctx.lines[i], text::CodePage::ShiftJis, text::CodePage::Utf8)) {
      ctx.report(static_cast<int>(i + 1), "bytes that are not Shift-JIS");
    }
  }
}

void checkLineLengths(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    if (ctx.lines[i].size() > kLineBytesRead) {
      ctx.report(static_cast<int>(i + 1), "the line is " + std::to_string(ctx.lines[i].size()) +
                                              " bytes; only the first " + std::to_string(kLineBytesRead) +
                                              " are read");
    }
  }
}

void checkCommands(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    std::string_view line = asRead(ctx.lines[i]);
    if (line.empty() || (line[0] != '*' && line[0] != '@')) continue;
    ctx.line = static_cast<int>(i + 1);
    checkCommandLine(ctx, line);
  }
}

bool startsNamedBlock(std::string_view line, char bracket) {
  return line.size() >= 2 && line[0] == bracket && line[1] == ':';
}

// Reading that reaches a "{" line skips to the next line starting with "}"; the "{" lines up to it are
// the cases of one list (select, switch, cjmp).
void checkCaseLists(Context& ctx) {
  bool open = false;
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    std::string_view line = asRead(ctx.lines[i]);
    if (line.empty() || startsNamedBlock(line, '{')) continue;
    if (line[0] == '{') {
      if (!open && script::findLineStartingWith(ctx.state, ctx.after(i), '}') >= ctx.state.scriptSize) {
        ctx.report(static_cast<int>(i + 1), "'{' has no '}' line after it: reading skips to the end of the script");
      }
      open = true;
    } else if (line[0] == '}') {
      if (!open && !startsNamedBlock(line, '}')) ctx.report(static_cast<int>(i + 1), "'}' closes no '{'");
      open = false;
    }
  }
}

// Reading that reaches "{:name" (the name ends at "(") skips to the next "}:name".
void checkNamedBlocks(Context& ctx) {
  std::map<std::string, bool> open;
  std::set<std::string> reported;
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    std::string_view line = asRead(ctx.lines[i]);
    const int number = static_cast<int>(i + 1);
    if (startsNamedBlock(line, '{')) {
      std::string_view name = line.substr(2, line.find('(') - 2);
      std::string key = text::foldUpper(name);
      if (script::findBlockEnd(ctx.state, ctx.after(i), name) >= ctx.state.scriptSize && reported.insert(key).second) {
        ctx.report(number, shown("{:" + std::string(name)) + " has no " + shown("}:" + std::string(name)) +
                               " after it: reading skips to the end of the script");
      }
      open[key] = true;
    } else if (startsNamedBlock(line, '}')) {
      std::string key = text::foldUpper(line.substr(2));
      if (!open[key]) ctx.report(number, shown(line) + " closes no " + shown("{:" + std::string(line.substr(2))));
      open[key] = false;
    }
  }
}

// A label defined twice: every jump goes to the first.
void checkDuplicateLabels(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    std::string_view line = ctx.lines[i];
    if (line.empty() || line[0] != ':') continue;
    LabelHit first = resolveLabel(ctx.game, ctx.key, ctx.state, line.substr(1));
    if (first.pos == ctx.after(i) || !first.onLabelLine) continue;  // a line's tail is reported at the jumps
    ctx.report(static_cast<int>(i + 1), "label " + shown(line.substr(1)) + " is defined again; jumps go to line " +
                                            std::to_string(first.line));
  }
}

// ---- mark-up and lists ----

// A decimal number with blanks around it, as a script author means one; nullopt for anything else.
std::optional<int32_t> plainNumber(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The tags whose argument is a number: [col N] takes 0-7, [wait N] and [delay N] a count of ticks.
void checkTag(Context& ctx, int line, std::string_view body) {
  struct NumberTag {
    std::string_view name;
    int32_t low, high;
    const char* meaning;
  };
  static constexpr NumberTag kTags[] = {{"col", 0, 7, "a colour 0-7"},
                                        {"wait", 0, INT32_MAX, "a number of ticks"},
                                        {"delay", 0, INT32_MAX, "a number of ticks"}};
  for (const NumberTag& tag : kTags) {
    if (!body.starts_with(tag.name)) continue;
    const std::optional<int32_t> n = plainNumber(body.substr(tag.name.size()));
    if (!n || *n < tag.low || *n > tag.high) {
      ctx.report(line, "mark-up " + shown("[" + std::string(body) + "]") + " needs " + tag.meaning);
    }
    return;
  }
}

// Mark-up in message lines, read character by character (a trail byte may equal '[').
void checkMarkup(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    const std::string_view line = asRead(ctx.lines[i]);
    if (line.empty() || std::string_view("*@!:;{}\\~+=").find(line[0]) != std::string_view::npos) continue;
    for (size_t pos = 0; pos < line.size();) {
      if (text::isShiftJisLeadByte(static_cast<uint8_t>(line[pos]))) {
        pos += 2;
      } else if (line[pos] == '[') {
        const size_t close = line.find(']', pos);
        checkTag(ctx, static_cast<int>(i + 1), line.substr(pos + 1, close == std::string_view::npos ? 0 : close - pos - 1));
        pos = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        ++pos;
      }
    }
  }
}

// A condition that names no variable has the same value on every run.
bool neverTrue(std::string_view condition) {
  const bool constant = std::none_of(condition.begin(), condition.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (!constant) return false;
  static script::VariableTable vars;
  static persist::GlobalFlags e;
  static script::Random random;
  return !script::test(condition, {vars, e, random, {}});
}

// Whether a case of a select list can ever show: a string slot may; a text must be 1-63 bytes and its
// condition not constantly false.
bool caseCanShow(std::string_view body) {
  if (body.starts_with("$")) return true;
  if (body.starts_with("(")) {
    const size_t close = body.find(')');
    if (close == std::string_view::npos || neverTrue(body.substr(0, close + 1))) return false;
    body.remove_prefix(close + 1);
  }
  return !body.empty() && body.size() <= 63;
}

void checkSelects(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    const std::string_view line = asRead(ctx.lines[i]);
    if (line.empty() || (line[0] != '*' && line[0] != '@') || script::matchCommand(line) != script::kCmdSelect) continue;
    int cases = 0, showable = 0;
    for (size_t j = i + 1; j < ctx.lines.size() && !ctx.lines[j].starts_with("}"); ++j) {
      if (!ctx.lines[j].starts_with("{") || startsNamedBlock(ctx.lines[j], '{')) continue;
      ++cases;
      showable += caseCanShow(asRead(ctx.lines[j]).substr(1)) ? 1 : 0;
    }
    if (cases > 0 && showable == 0) {
      ctx.report(static_cast<int>(i + 1), "no case of this select can show (each is empty, over 63 bytes or has a "
                                          "condition that is never true): nothing can be chosen");
    }
  }
}

// ---- assignments and conditions, read by the engine's own expression reader ----

// The 1-based character (a Shift-JIS pair counts once) at byte `offset` of `line`.
int columnOf(std::string_view line, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++column) {
    i += text::isShiftJisLeadByte(static_cast<uint8_t>(line[i])) ? 2 : 1;
  }
  return column;
}

// `part` lies inside `line`; a problem the reader finds in it is reported at its place in the line.
void reportExpression(Context& ctx, int line, std::string_view text, std::string_view part,
                      const std::optional<script::ExpressionProblem>& problem) {
  if (!problem) return;
  const size_t offset = static_cast<size_t>(part.data() - text.data()) + problem->offset;
  ctx.report(line, columnOf(text, offset), text::sjisToUtf8(problem->message));
}

// "{(condition)text" and "{:name(condition)": the condition up to the first ")".
void checkCaseCondition(Context& ctx, int line, std::string_view text) {
  const size_t open = startsNamedBlock(text, '{') ? text.find('(') : 1;
  if (open >= text.size() || text[open] != '(') return;
  const size_t close = text.find(')', open);
  if (close == std::string_view::npos) return;
  const std::string_view condition = text.substr(open, close - open + 1);
  reportExpression(ctx, line, text, condition, script::checkCondition(condition));
}

// `if` lines: the condition, and an assignment as the then-part.
void checkIfExpressions(Context& ctx, int line, std::string_view text) {
  const script::IfLine parts = script::splitIfLine(text);
  if (!parts.closed) return;  // reported by the command checks
  reportExpression(ctx, line, text, parts.condition, script::checkCondition(parts.condition));
  const std::string_view then = parts.thenPart;
  if (!then.empty() && then[0] == '!') {
    const std::string_view list = then.substr(1, std::min(then.size(), script::kThenPartMaxBytes) - 1);
    reportExpression(ctx, line, text, list, script::checkAssignment(list));
  }
}

void checkExpressionLine(Context& ctx, int line, std::string_view text) {
  if (text[0] == '!') return reportExpression(ctx, line, text, text.substr(1), script::checkAssignment(text.substr(1)));
  if (text[0] == '{') return checkCaseCondition(ctx, line, text);
  if (text[0] != '*' && text[0] != '@') return;
  const int index = script::matchCommand(text);
  if (index == script::kCmdIf) return checkIfExpressions(ctx, line, text);
  if (index == script::kCmdCalc) {
    const std::string_view list = script::commandArgument(text, index);
    reportExpression(ctx, line, text, list, script::checkAssignment(list));
  }
}

void checkExpressions(Context& ctx) {
  for (size_t i = 0; i < ctx.lines.size(); ++i) {
    const std::string_view line = asRead(ctx.lines[i]);
    if (!line.empty()) checkExpressionLine(ctx, static_cast<int>(i + 1), line);
  }
}

using ScriptCheck = void (*)(Context&);

constexpr ScriptCheck kRunScriptChecks[] = {checkShiftJis,        checkLineLengths, checkCommands,
                                            checkCaseLists,       checkNamedBlocks, checkDuplicateLabels,
                                            checkPageRows,        checkMarkup,      checkSelects,
                                            checkExpressions,     noteMessageLine};
constexpr ScriptCheck kDataScriptChecks[] = {checkShiftJis, checkLineLengths};

bool isDataScript(const Game& game, const std::string& key) {
  return std::find(std::begin(kDataScripts), std::end(kDataScripts), key) != std::end(kDataScripts) ||
         game.rollFiles.count(key) != 0;
}

// The files every `roll` line of the game names: they are read as roll files, not run.
void collectRollFiles(Game& game) {
  for (const auto& [key, entry] : game.scripts) {
    std::string_view rest(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\0'), rest.size());
      const std::string_view line = asRead(rest.substr(0, end));
      rest.remove_prefix(std::min(rest.size(), end + 1));
      if (script::matchCommand(line) == script::kCmdRoll) {
        game.rollFiles.insert(text::foldUpper(script::commandArgument(line, script::kCmdRoll)));
      }
    }
  }
}

// ---- the game ----

void loadScripts(Game& game) {
  game.scripts = loadGameScripts(game.archives);
  for (const auto& [key, entry] : game.scripts) {
    if (text::foldUpper(entry.text()).find("V888") != std::string::npos) game.usesV888 = true;
  }
}

std::vector<LintFinding> lintScript(Game& game, const std::string& key, const GameScript& entry,
                                    ScriptState& current) {
  std::vector<LintFinding> findings;
  if (entry.load != script::LoadResult::Loaded) {
    findings.push_back({entry.displayName, 0, "the script does not load: " + entry.loadProblem});
    return findings;
  }
  script::setScriptBytes(current, entry.bytes);
  Context ctx{game, current, key, entry.displayName, {}, {}, findings};
  splitLines(ctx);
  std::span<const ScriptCheck> checks = isDataScript(game, key) ? std::span<const ScriptCheck>(kDataScriptChecks)
                                                          : std::span<const ScriptCheck>(kRunScriptChecks);
  for (ScriptCheck check : checks) check(ctx);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
  return findings;
}

void checkArchives(const ArchiveSet& a, std::vector<LintFinding>& findings) {
  const Archive* all[] = {&a.data, &a.data2, &a.gra[0], &a.gra[1], &a.gra[2], &a.gjp, &a.wav[0], &a.wav[1],
                          &a.wav[2], &a.wav[3], &a.wav[4], &a.se[0],  &a.se[1],  &a.se[2], &a.bgm, &a.anim[0],
                          &a.anim[1]};
  for (const Archive* archive : all) {
    if (archive->status != resources::ArchiveStatus::Corrupt) continue;
    findings.push_back({archive->fileName.filename().string(), 0, "the archive is damaged: " + archive->error});
  }
}

// The pictures the credits roll loads: the "name,n" lines of "endroll" before its first "*" line.
void checkCreditPictures(const Game& game, std::vector<LintFinding>& findings) {
  const auto found = game.scripts.find("ENDROLL");
  if (found == game.scripts.end() || found->second.load != script::LoadResult::Loaded) return;
  const std::string_view data(reinterpret_cast<const char*>(found->second.bytes.data()), found->second.bytes.size());
  const std::vector<std::string_view> lines = text::dataScriptLines(data);
  for (size_t i = 1; i < lines.size() && (lines[i].empty() || lines[i][0] != '*'); ++i) {
    const std::string_view name = lines[i].substr(0, lines[i].find(','));
    if (lines[i].find(',') == std::string_view::npos || holdsPicture(game.archives, name)) continue;
    findings.push_back({found->second.displayName, static_cast<int>(i + 1),
                        "credits picture " + shown(name) + " not found"});
  }
}

// Every leaf of the selection trees names a script the game has.
void checkTreeTargets(const Game& game, std::vector<LintFinding>& findings) {
  const auto found = game.scripts.find("SELTREE");
  if (found == game.scripts.end()) return;
  const text::TreeDefinitions trees = text::readTrees(loadedScriptText(game, "seltree"));
  for (size_t t = 0; t < trees.size(); ++t) {
    for (size_t e = 0; e < trees[t].size(); ++e) {
      const std::string& target = trees[t].entryTargets[e];
      if (target.empty() || game.scripts.count(text::foldUpper(target))) continue;
      findings.push_back({found->second.displayName, 0,
                          "tree " + std::to_string(t) + ", entry " + shown(trees[t].entryTexts[e]) + ": script " +
                              shown(target) + " not found"});
    }
  }
}

// Every scene of the recollection's list replays from its script "k_" + label.
void checkSceneScripts(const Game& game, std::vector<LintFinding>& findings) {
  const auto found = game.scripts.find(text::foldUpper(text::kSceneListScript));
  if (found == game.scripts.end()) return;
  const text::SceneList scenes = text::readSceneList(loadedScriptText(game, text::kSceneListScript));
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (scenes.labels[i].empty()) continue;
    const std::string script = "k_" + scenes.labels[i];
    if (game.scripts.count(text::foldUpper(script))) continue;
    findings.push_back({found->second.displayName, scenes.sourceLines[i],
                        "the scene " + shown(scenes.texts[i]) + " replays from the script " + shown(script) +
                            ", which the game lacks"});
  }
}

}  // namespace

LintReport lintGame(const ArchiveSet& archives, const MovieFiles& movies) {
  LintReport report;
  checkArchives(archives, report.findings);
  Game game(archives, movies);
  loadScripts(game);
  collectRollFiles(game);
  if (!game.scripts.count("MAIN")) {
    report.findings.push_back({"main", 0, "the script is missing; the game starts with it"});
  }
  ScriptState current;
  for (const auto& [key, entry] : game.scripts) {
    std::vector<LintFinding> findings = lintScript(game, key, entry, current);
    if (key == "ENDROLL") checkCreditPictures(game, findings);
    if (key == "SELTREE") checkTreeTargets(game, findings);
    if (key == "SYS_FLASHBAK") checkSceneScripts(game, findings);
    report.findings.insert(report.findings.end(), findings.begin(), findings.end());
  }
  if (game.firstMessage.line != 0 && !holdsPicture(archives, "sys_qbtn")) {
    LintFinding finding = game.firstMessage;
    finding.message = "the text window shows messages, but the quick buttons' picture 'sys_qbtn' is in no graphic archive";
    report.findings.push_back(std::move(finding));
  }
  return report;
}

std::string formatFinding(const LintFinding& finding) {
  std::string where = finding.line > 0 ? finding.script + ":" + std::to_string(finding.line) : finding.script;
  if (finding.line > 0 && finding.column > 0) where += ":" + std::to_string(finding.column);
  return where + ": " + finding.message;
}

}  // namespace tavrin::authoring
