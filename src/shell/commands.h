#pragma once
// The script commands, grouped by the part of the engine they work on. Each takes the command's line
// (the arguments start at the command table's argument offset, and some commands read fixed places of
// the line) and says how the interpreter step goes on.
#include <string_view>

#include "shell/command_env.h"

namespace tavrin::shell {

using script::StepResult;

// The step result the command table gives the command on `line` (Continue for a line it does not match).
StepResult tableResult(std::string_view line);

// Moving between scripts and labels (script_commands.cpp).
void goToLabel(script::ScriptState& state, std::string_view label);
StepResult commandGo(CommandEnv& env, std::string_view line);
StepResult commandChain(CommandEnv& env, std::string_view line);
StepResult commandCall(CommandEnv& env, std::string_view line);
StepResult commandEnd(CommandEnv& env, std::string_view line);

// Conditions, variables, string slots, read marks, game-clear bookkeeping, waits (state_commands.cpp).
StepResult commandCalc(CommandEnv& env, std::string_view line);
StepResult commandGetMax(CommandEnv& env, std::string_view line);
StepResult commandIf(CommandEnv& env, std::string_view line);
StepResult commandCjmp(CommandEnv& env, std::string_view line);
StepResult commandBackto(CommandEnv& env, std::string_view line);
StepResult commandWaitVoiceEnd(CommandEnv& env, std::string_view line);
StepResult commandSleep(CommandEnv& env, std::string_view line);
StepResult commandMode(CommandEnv& env, std::string_view line);
StepResult commandString(CommandEnv& env, std::string_view line);
StepResult commandTwSet(CommandEnv& env, std::string_view line);
StepResult commandTitle(CommandEnv& env, std::string_view line);
StepResult commandGameinit(CommandEnv& env, std::string_view line);
StepResult commandRec(CommandEnv& env, std::string_view line);
StepResult commandMark(CommandEnv& env, std::string_view line);
StepResult commandGameclr(CommandEnv& env, std::string_view line);
StepResult commandCgfull(CommandEnv& env, std::string_view line);
StepResult commandBreak(CommandEnv& env, std::string_view line);
StepResult commandExitgame(CommandEnv& env, std::string_view line);
StepResult commandExit(CommandEnv& env, std::string_view line);
StepResult commandNoEffect(CommandEnv& env, std::string_view line);

// The picture (scene_commands.cpp).
StepResult commandGra(CommandEnv& env, std::string_view line);
StepResult commandGrb(CommandEnv& env, std::string_view line);
StepResult commandClrb(CommandEnv& env, std::string_view line);
StepResult commandUpdate(CommandEnv& env, std::string_view line);
StepResult commandFix(CommandEnv& env, std::string_view line);
StepResult commandPartsload(CommandEnv& env, std::string_view line);
StepResult commandPtset(CommandEnv& env, std::string_view line);
StepResult commandDirect(CommandEnv& env, std::string_view line);

// Timed screen effects (effect_commands.cpp) and the text window's effects (window_effect_commands.cpp).
StepResult commandScroll(CommandEnv& env, std::string_view line);
StepResult commandShake(CommandEnv& env, std::string_view line);
StepResult commandSpecial(CommandEnv& env, std::string_view line);
StepResult commandWindow(CommandEnv& env, std::string_view line);
// special "0", "1", "2", "5", "6": returns whether the argument named one of them.
bool textWindowSpecial(CommandEnv& env, std::string_view argument);

// Objects and animations (object_commands.cpp, anim_commands.cpp).
StepResult commandObject(CommandEnv& env, std::string_view line);
StepResult commandAnim(CommandEnv& env, std::string_view line);

// Sound (audio_commands.cpp).
StepResult commandMusic(CommandEnv& env, std::string_view line);
StepResult commandVoice(CommandEnv& env, std::string_view line);
StepResult commandSe(CommandEnv& env, std::string_view line);
StepResult commandSeoff(CommandEnv& env, std::string_view line);

// Choices (choice_commands.cpp).
StepResult commandSelect(CommandEnv& env, std::string_view line);
StepResult commandClickmap(CommandEnv& env, std::string_view line);
StepResult commandSwitch(CommandEnv& env, std::string_view line);

// Screens and dialogs (pending_commands.cpp, extras_commands.cpp, map_commands.cpp, dialog_commands.cpp).
StepResult commandSaveLoad(CommandEnv& env, std::string_view line);
StepResult commandKaisou(CommandEnv& env, std::string_view line);
StepResult commandScreen(CommandEnv& env, std::string_view line);
StepResult commandRoll(CommandEnv& env, std::string_view line);
StepResult commandMovie(CommandEnv& env, std::string_view line);
StepResult commandIdomap(CommandEnv& env, std::string_view line);
StepResult commandSeltree(CommandEnv& env, std::string_view line);
StepResult commandSetname(CommandEnv& env, std::string_view line);

}  // namespace tavrin::shell
