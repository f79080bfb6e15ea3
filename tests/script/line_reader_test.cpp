/*
 * Drives the line reader through a Recorder that logs each handler call. step reads lines and
 * dispatches by first byte. Comments and labels are skipped, and '!' lines are assignments. '*'
 * and '@' lines are matched against kCommandTable. Wait markers stop the step, and other lines are
 * message text. Also covered: command matching, argument offsets, line truncation, atol-like
 * decimals, returning at the end of a called script, and leaving an endless jump loop.
 */
#include "script/line_reader.h"

#include <gtest/gtest.h>

#include "support/script_text.h"

#include <cstring>
#include <string>
#include <vector>

#include "script/command_table.h"

namespace tavrin::script {
namespace {

using fixtures::scriptOf;

// Records what the reader hands over.
struct Recorder : LineHandlers {
  std::vector<std::string> log;
  // The table entry's own result is returned, so the command table decides whether step keeps
  // reading after this command.
  StepResult executeCommand(int index, std::string_view line) override {
    log.push_back("cmd " + std::string(kCommandTable[static_cast<size_t>(index)].name) + "|" +
                  std::string(commandArgument(line, index)));
    return kCommandTable[static_cast<size_t>(index)].result;
  }
  void executeAssignment(std::string_view text) override { log.push_back("assign " + std::string(text)); }
  void blankLine() override { log.push_back("blank"); }
  void beginWait(int kind, bool closes) override { log.push_back("wait " + std::to_string(kind)); }
  // The rest of the line from linePos is logged, so the '>' of ">Name" is already past. Setting
  // needLine and returning false lets step go on to the next line.
  bool typeMessage() override {
    log.push_back("text " + std::string(currentLine(*state).substr(static_cast<size_t>(state->linePos))));
    state->needLine = true;
    return false;
  }
  void returnFromCall() override { log.push_back("return"); }
  ScriptState* state = nullptr;
};

std::vector<std::string> runStep(ScriptState& s) {
  Recorder r;
  r.state = &s;
  step(s, r);
  return r.log;
}

TEST(LineReader, DispatchesByFirstByteUntilAWait) {
  ScriptState s = scriptOf("; note|:label|hello||>Name|!V001=1|@GO end|*go|\\rest ignored|after|");
  // "*go" alone matches no command and is skipped. "@GO end" reaches go with argument "end". The
  // first wait marker ends the step and is logged as its kind.
  EXPECT_EQ(runStep(s), (std::vector<std::string>{"text hello", "blank", "text Name", "assign V001=1",
                                                   "cmd go |end", "wait 1"}));
  EXPECT_EQ(s.clickWaitKind, 1);
  // The wait line stays current and is not handed over as text.
  EXPECT_EQ(currentLine(s), "\\rest ignored");
  // Clearing the wait lets the next step go on reading from the line after it.
  s.clickWaitKind = 0;
  EXPECT_EQ(runStep(s), (std::vector<std::string>{"text after"}));
  EXPECT_EQ(s.readPos, s.scriptSize);
}

TEST(LineReader, WaitKindsByMarker) {
  for (auto [marker, kind] : {std::pair{'\\', 1}, {'=', 2}, {'~', 4}, {'+', 5}}) {
    ScriptState s = scriptOf(std::string(1, marker) + "|");
    runStep(s);
    EXPECT_EQ(s.clickWaitKind, kind) << marker;
  }
}

TEST(LineReader, BlocksReachedByReadingAreSkipped) {
  // A block met while reading is jumped over as a whole, including a named one such as "{:b(1)"
  // closed by "}:b".
  ScriptState s = scriptOf("{|inside|}|{:b(1)|inside b|}:b|end|");
  EXPECT_EQ(runStep(s), (std::vector<std::string>{"text end"}));
}

TEST(LineReader, FirstMatchingCommandWinsAndArgumentsStartAtTheirOffset) {
  // Matching is case-blind, works on prefixes, and takes the first table entry that fits:
  // "*endless" is end and "*animq x" is anim. "*go" matches nothing, since the go entry needs more
  // after the name.
  EXPECT_EQ(matchCommand("*exitgame"), kCmdExitgame);
  EXPECT_EQ(matchCommand("*endless"), kCmdEnd);
  EXPECT_EQ(matchCommand("*animq x"), kCmdAnim);
  EXPECT_EQ(matchCommand("*GO x"), kCmdGo);
  EXPECT_EQ(matchCommand("*go"), -1);
  EXPECT_EQ(matchCommand("*music"), -1);
  EXPECT_EQ(matchCommand("*nothing"), -1);
  EXPECT_EQ(commandArgument("*voice V001", kCmdVoice), "V001");
  EXPECT_EQ(commandArgument("*go", kCmdGo), "");
}

TEST(LineReader, EndOfCalledScriptReturnsAndTopLevelEndStays) {
  ScriptState s = scriptOf("x|");
  s.readPos = s.scriptSize;
  s.callDepth = 1;
  // At the script end inside a call, step hands over a return. At depth 0 it does nothing and
  // readPos stays at the end.
  EXPECT_EQ(runStep(s), (std::vector<std::string>{"return"}));
  s.callDepth = 0;
  EXPECT_TRUE(runStep(s).empty());
  EXPECT_EQ(s.readPos, s.scriptSize);
}

TEST(LineReader, OverlongLineIsTruncatedNotOverflowed) {
  std::string longLine(3000, 'a');
  ScriptState s = scriptOf(longLine + "|next|");
  std::string_view line = takeLine(s);
  // The 3000-byte line keeps kLineBufferSize-1 bytes. readPos still moves past all 3000 and the
  // separator, to 3001, so the next line reads whole.
  EXPECT_EQ(line.size(), static_cast<size_t>(kLineBufferSize - 1));
  EXPECT_EQ(s.readPos, 3001);
  EXPECT_EQ(takeLine(s), "next");
}

TEST(LineReader, DecimalArgumentsReadLikeAtol) {
  for (auto [text, value] : {std::pair<const char*, int32_t>{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0},
                             {"", 0}, {"4294967297", 1}}) {
    EXPECT_EQ(parseDecimal(text), value) << text;
  }
}

}  // namespace
}  // namespace tavrin::script

namespace tavrin::script {
namespace {

TEST(LineReader, AnEndlessJumpLoopEndsTheStepInsteadOfHanging) {
  ScriptState s = scriptOf(":a|*go a|");
  struct Looping : Recorder {
    StepResult executeCommand(int, std::string_view) override {
      // Each command jumps back to the start, so ":a|*go a|" would repeat forever. The check below
      // passes only because step returned partway through the script.
      state->readPos = 0;
      return StepResult::Continue;
    }
  } handlers;
  handlers.state = &s;
  step(s, handlers);  // returns
  EXPECT_LT(s.readPos, s.scriptSize);
}

}  // namespace
}  // namespace tavrin::script
