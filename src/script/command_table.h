#pragma once
// The command table: names as stored (with their trailing blank where they have one), argument
// offsets and step results. A command line is "*" or "@" followed by a name; the first entry whose
// name equals the line's first bytes (a–z and A–Z equal) wins.
#include <array>
#include <cstdint>
#include <string_view>

namespace tavrin::script {

enum class StepResult { Continue = 0, EndStep = 1, Redispatch = 2 };

struct CommandInfo {
  std::string_view name;
  int argumentOffset;  // 0: the command takes no argument
  StepResult result;
};

inline constexpr int kCommandCount = 61;

// Indices of the commands the engine refers to by name.
enum CommandIndex : int {
  kCmdGra = 0, kCmdMusic, kCmdVoice, kCmdGo, kCmdClrb, kCmdSelect, kCmdClickmap, kCmdSwitch, kCmdChain,
  kCmdWaitVEnd, kCmdString, kCmdCalc, kCmdIf, kCmdPtset, kCmdCall, kCmdEnd, kCmdMode, kCmdLoad, kCmdGameinit,
  kCmdGrb, kCmdWinClose, kCmdSpecial, kCmdGameclr, kCmdPartsload, kCmdMovie, kCmdMark, kCmdGetMax, kCmdFix,
  kCmdSleep, kCmdSeltree, kCmdUpdate, kCmdDirect, kCmdSave, kCmdBreak, kCmdWinOpen, kCmdTitle, kCmdBackto,
  kCmdIdomap, kCmdReturn, kCmdRoll, kCmdAnim, kCmdShake, kCmdCjmp, kCmdSetname, kCmdSubtitle, kCmdViewer, kCmdSe,
  kCmdSeloop, kCmdSeoff, kCmdExitgame, kCmdRec, kCmdTwSet, kCmdExit, kCmdObj, kCmdSroll, kCmdScroll, kCmdKaisou,
  kCmdChgprm, kCmdCgfull, kCmdFlip, kCmdNaviload
};

// `if` returns EndStep or Redispatch; the table gives EndStep. `switch` takes its arguments at 7 when the
// line ends after the name; `anim` at 7 in its "animq" form; the executors apply those two exceptions.
inline constexpr std::array<CommandInfo, kCommandCount> kCommandTable{{
    {"gra ", 5, StepResult::Continue},      {"music ", 7, StepResult::Continue},
    {"voice", 7, StepResult::Continue},     {"go ", 4, StepResult::Continue},
    {"clrb", 6, StepResult::Continue},      {"select", 0, StepResult::EndStep},
    {"clickmap ", 10, StepResult::EndStep}, {"switch", 8, StepResult::EndStep},
    {"chain ", 7, StepResult::EndStep},     {"wait_v_end", 0, StepResult::EndStep},
    {"string ", 8, StepResult::Continue},   {"calc ", 6, StepResult::Continue},
    {"if ", 4, StepResult::EndStep},        {"ptset ", 7, StepResult::Continue},
    {"call ", 6, StepResult::EndStep},      {"end", 0, StepResult::EndStep},
    {"mode ", 6, StepResult::EndStep},      {"load", 0, StepResult::EndStep},
    {"gameinit", 0, StepResult::Continue},  {"grb ", 5, StepResult::Continue},
    {"win_close", 0, StepResult::Continue}, {"special ", 9, StepResult::EndStep},
    {"gameclr", 0, StepResult::Continue},   {"partsload ", 11, StepResult::Continue},
    {"movie ", 7, StepResult::EndStep},     {"mark ", 6, StepResult::Continue},
    {"get_max ", 9, StepResult::Continue},  {"fix", 0, StepResult::Continue},
    {"sleep ", 7, StepResult::Continue},    {"seltree", 9, StepResult::EndStep},
    {"update", 0, StepResult::Continue},    {"direct ", 8, StepResult::Continue},
    {"save", 0, StepResult::EndStep},       {"break", 0, StepResult::EndStep},
    {"win_open", 0, StepResult::Continue},  {"title ", 7, StepResult::Continue},
    {"backto", 0, StepResult::Continue},    {"idomap", 7, StepResult::EndStep},
    {"return ", 0, StepResult::Continue},   {"roll ", 6, StepResult::EndStep},
    {"anim", 6, StepResult::EndStep},       {"shake", 7, StepResult::EndStep},
    {"cjmp", 6, StepResult::Continue},      {"setname", 0, StepResult::EndStep},
    {"subtitle", 10, StepResult::EndStep},  {"viewer", 8, StepResult::EndStep},
    {"se ", 4, StepResult::Continue},       {"seloop ", 8, StepResult::Continue},
    {"seoff", 0, StepResult::Continue},     {"exitgame", 0, StepResult::EndStep},
    {"rec", 0, StepResult::Continue},       {"tw_set ", 8, StepResult::Continue},
    {"exit", 0, StepResult::EndStep},       {"obj_", 5, StepResult::Continue},
    {"sroll", 0, StepResult::EndStep},      {"scroll ", 8, StepResult::EndStep},
    {"kaisou", 0, StepResult::EndStep},     {"chgprm", 0, StepResult::EndStep},
    {"cgfull", 0, StepResult::EndStep},     {"flip", 0, StepResult::EndStep},
    {"naviload", 10, StepResult::EndStep},
}};

// Index of the command named by `line` (which starts with its marker byte), or −1.
int matchCommand(std::string_view line);

// The line's argument text for command `index`: from its offset to the end of the line (empty when
// the line is shorter).
std::string_view commandArgument(std::string_view line, int index);

// Reads a decimal like the C library's atol: optional blanks and sign, digits up to the first other byte.
int32_t parseDecimal(std::string_view text);

}  // namespace tavrin::script
