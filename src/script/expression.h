#pragma once
// The script's value language: integer expressions evaluated strictly left to right, assignment
// lists ("!" lines and `calc`), the conditions of `if`, and `get_max`. Text is Shift-JIS bytes and
// is never read past the end of the view, NUL-terminated or not.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "persist/global_state.h"
#include "script/random.h"
#include "script/variables.h"

namespace tavrin::script {

// What the value language reads and writes. The hooks let the shell react to stores that have
// engine side effects without this module knowing those subsystems; an empty hook is skipped.
struct ExpressionContext {
  VariableTable& vars;
  persist::GlobalFlags& e;  // the E bank, global progress
  Random& random;
  // Called after an assignment stores into S000–S999, with the index 0–999 (S000 drives the
  // menu-bar state).
  std::function<void(int index)> onSystemAssigned;
};

// Value of an expression; an invalid expression is 0. Reading ends at the first stop byte
// (NUL ! & , ; < = > ] |) or at the end of the text.
int32_t evaluate(std::string_view text, const ExpressionContext& context);

// Executes an assignment list such as "V001=V001+1;F010=1;T0005=0". Case and blanks do not
// matter; a rejected assignment does nothing and the list goes on.
void assign(std::string_view text, const ExpressionContext& context);

// Value of an `if` condition such as "(F010=1&V002>=5)". A condition without any comparison is false.
bool test(std::string_view text, const ExpressionContext& context);

// `get_max`: "Vttt,Vaaa,Vbbb…" stores the largest of 0 and the candidates into Vttt. A malformed
// list changes nothing.
void getMax(std::string_view text, const ExpressionContext& context);

// A place where the value language reads a text otherwise than it looks: the engine still goes on as
// described above, but the writer most likely meant something else.
struct ExpressionProblem {
  size_t offset = 0;    // byte offset into the text checked
  std::string message;  // ASCII, with the offending bytes quoted as they stand (Shift-JIS)
};

// The first problem of an assignment list, read exactly as `assign` reads it (nothing is stored).
std::optional<ExpressionProblem> checkAssignment(std::string_view text);

// The first problem of a condition, read exactly as `test` reads it.
std::optional<ExpressionProblem> checkCondition(std::string_view text);

}  // namespace tavrin::script
