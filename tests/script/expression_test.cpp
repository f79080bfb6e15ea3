/*
 * Exercises the expression evaluator against a fixture whose variables and flag banks hold known
 * values. evaluate folds operands into one accumulator strictly left to right, with 32-bit
 * wrap-around. assign stores a ';'-separated list of targets, test combines comparisons into a
 * condition, and getMax stores the largest of several variables. checkAssignment and
 * checkCondition read text the same way and report the first misread offset. A shared Random is
 * read by R operands, and a hook records which system variables an assignment wrote.
 */
#include "script/expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::script {
namespace {

// The banks an expression reaches: the game's variables and the global E flags.
struct Tables : VariableTable {
  // The E bank is passed to the context on its own, next to the table holding the other banks.
  persist::GlobalFlags e;
};

class ExpressionTest : public ::testing::Test {
 protected:
  // These values are what every case below adds up: V001=4, V002=-1, P999=7, S000=3, G9=11, and
  // bits E5, F10, T5 and T9999 set.
  ExpressionTest() {
    vars.v(1) = 4;
    vars.v(2) = -1;
    vars.p(999) = 7;
    vars.s(0) = 3;
    vars.g(9) = 11;
    vars.e.set(5);
    vars.f.set(10);
    vars.t.set(9999);
    vars.t.set(5);
  }

  Tables vars;
  Random random;
  std::vector<int> systemAssigned;
  // The hook appends each assigned S index, so a test can see which system variables were written
  // and in what order.
  ExpressionContext context{vars, vars.e, random, [this](int index) { systemAssigned.push_back(index); }};
};

struct ValueCase {
  std::string_view text;
  int32_t value;
};

void expectValues(const std::vector<ValueCase>& cases, const ExpressionContext& context) {
  for (const auto& c : cases) EXPECT_EQ(evaluate(c.text, context), c.value) << '"' << c.text << '"';
}

// There is no precedence: "2+3*4" is (2+3)*4 = 20. Literals wrap as they are read, so 2147483648
// becomes INT32_MIN and 4294967297 becomes 1. "_&", "_|" and "_X" are two-byte operators.
TEST_F(ExpressionTest, OperatorsApplyStrictlyLeftToRightWithWrapAround) {
  expectValues({{"2+3*4", 20}, {"1+2*3", 9}, {"10-V001", 6}, {"", 0}, {"-5", -5}, {"2+-3", -1},
                {"7/2", 3}, {"0-7/2", -3}, {"0-7%2", -1}, {"7%3", 1},
                {"12_&10", 8}, {"12_|3", 15}, {"12_X10", 6},
                {"2147483647+1", INT32_MIN}, {"2147483648", INT32_MIN}, {"4294967297", 1},
                {"65536*65536", 0}, {"0-2147483647-2", INT32_MAX},
                // The one division that overflows wraps like the rest instead of trapping.
                {"0-2147483647-1/V002", INT32_MIN}, {"0-2147483647-1%V002", 0}},
               context);
}

// A zero divisor skips the operation: in "0-8%0*2", -8 survives "%0" and then doubles to -16.
TEST_F(ExpressionTest, DivisionAndRemainderByZeroLeaveTheAccumulator) {
  expectValues({{"8/0+1", 9}, {"8%0", 8}, {"8/V000", 8}, {"0-8%0*2", -16}}, context);
}

// Digits right after an operand extend the accumulator as decimal digits: V001 gives 4, then "5"
// makes 45. G takes one digit, so "G91" is 11 then 111. An operand with no operator before it
// replaces the value, so "3V001" is 4. E005, F010 and T9999 read as 1 each, summing to 3.
TEST_F(ExpressionTest, OperandsReadEveryBankAndFollowingDigitsContinueThem) {
  expectValues({{"V001", 4}, {"V0015", 45}, {"P999*2", 14}, {"S000", 3}, {"G9+1", 12}, {"G91", 111},
                {"E005+F010+T9999", 3}, {"E006+F011+T0000", 0}, {"3V001", 4}, {"V001V002", -1}},
               context);
}

// Each of these bytes ends the expression with the value reached so far, and so does an embedded
// NUL.
TEST_F(ExpressionTest, StopBytesEndTheExpression) {
  expectValues({{"1+2;3", 3}, {"1+2]", 3}, {"4=5", 4}, {"4!5", 4}, {"4&5", 4}, {"4,5", 4}, {"4<5", 4},
                {"4>5", 4}, {"4|5", 4}, {std::string_view("4\0+1", 4), 4}},
               context);
}

// The whole value becomes 0 for blanks, parentheses, lowercase bank letters, an operand with too
// few digits such as "V01" or "T999", or "R" with no digits.
TEST_F(ExpressionTest, AnyOtherByteOrMalformedOperandMakesItZero) {
  expectValues({{"1 + 2", 0}, {"(1+2)", 0}, {"v001", 0}, {"1+X", 0}, {"_A", 0}, {"1_", 0}, {"1_x2", 0},
                {"\x82\xa0", 0}, {"V01", 0}, {"VAB1", 0}, {"E1X0", 0}, {"T999", 0}, {"G", 0}, {"R", 0},
                {"R+1", 0}},
               context);
}

// "V0012+" gives 42 because a trailing '+' adds nothing. "V0012+G" gives 0 because a G with its
// digit cut off by the view is malformed.
TEST_F(ExpressionTest, TextIsNeverReadPastTheView) {
  const std::string text = "V0012+G9";
  const std::string_view view(text);
  expectValues({{view.substr(0, 3), 0}, {view.substr(0, 4), 4}, {view.substr(0, 6), 42},
                {view.substr(0, 7), 0}, {view.substr(5, 2), 0}},
               context);
}

TEST_F(ExpressionTest, RandomOperandTakesTheGeneratorModuloN) {
  // Seed 1 by hand: x = 22695478, 2156045615, 2867233980, …; r = (x >> 16) & 0x7FFF
  // gives 346, 130, 10982, 1090, 11656, 7117.
  random.seed(1);
  // All cases share one generator, so each R draws the next value, R0 included. R0 consumes 1090,
  // which is why R9999999 takes 11656.
  expectValues({{"R100", 46}, {"R1000", 130}, {"R7", 6}, {"R0", 0}, {"R9999999", 11656},
                // At most seven digits belong to R; the eighth continues the operand.
                {"R12345678", 71178}},
               context);
}

using Change = std::function<void(Tables&)>;

// Every integer cell and flag bank, so a stray write anywhere shows.
void expectSameTable(const Tables& actual, const Tables& expected, std::string_view text) {
  // cells holds every integer variable, so one comparison covers all the integer banks.
  EXPECT_EQ(actual.cells, expected.cells) << text;
  EXPECT_EQ(actual.e.bytes, expected.e.bytes) << text;
  EXPECT_EQ(actual.f.bytes, expected.f.bytes) << text;
  EXPECT_EQ(actual.t.bytes, expected.t.bytes) << text;
}

// Assignment accepts lowercase letters and blanks around '='. A flag takes only 0 or 1, and any
// other value leaves it as it was. A bad target skips just its own part. A malformed value still
// stores 0, as in "V001=1 x". A NUL ends the list.
TEST_F(ExpressionTest, AssignmentListsStoreEachTargetAndSkipRejectedOnes) {
  const std::vector<std::pair<std::string_view, Change>> cases{
      {"V001=V001+1;F010=1;T0005=0", [](Tables& t) { t.v(1) = 5; t.f.set(10); t.t.clear(5); }},
      {"v001 = 7", [](Tables& t) { t.v(1) = 7; }},
      {"V002\t=\x81\x40 8;  p003=r1*0+2", [](Tables& t) { t.v(2) = 8; t.p(3) = 2; }},
      {"G3=V001*2;E006=1;E005=0", [](Tables& t) { t.g(3) = 8; t.e.set(6); t.e.clear(5); }},
      {"T0000=1;F011=1", [](Tables& t) { t.t.set(0); t.f.set(11); }},
      {"F010=2;F011=2;E005=-1;T0000=3", [](Tables&) {}},
      {"X001=1;V003=9", [](Tables& t) { t.v(3) = 9; }},
      {"VAB=1;V0A1=5;G=2;T12=1;V004=6", [](Tables& t) { t.v(4) = 6; }},
      {"V001=1 x;V005=2", [](Tables& t) { t.v(1) = 0; t.v(5) = 2; }},
      {";;V001=3;", [](Tables& t) { t.v(1) = 3; }},
      {std::string_view("V001=3\0;V002=9", 14), [](Tables& t) { t.v(1) = 3; }},
      // The byte after the index is taken for "=" unread, and a missing value is 0.
      {"V001+5", [](Tables& t) { t.v(1) = 5; }},
      {"V001", [](Tables& t) { t.v(1) = 0; }},
  };
  // Each case starts again from this copy, so one case's stores cannot change what the next case
  // expects.
  const Tables initial = vars;
  for (const auto& [text, change] : cases) {
    vars = initial;
    Tables expected = initial;
    change(expected);
    assign(text, context);
    expectSameTable(vars, expected, text);
  }
}

TEST_F(ExpressionTest, AssigningSystemVariablesCallsTheHook) {
  // Only S targets reach the hook, lowercase s included. V001 and P000 are stored without calling
  // it.
  assign("S000=1;V001=2;s026=3;P000=1", context);
  EXPECT_EQ(vars.s(0), 1);
  EXPECT_EQ(vars.s(26), 3);
  EXPECT_EQ(systemAssigned, (std::vector<int>{0, 26}));

  // With an empty hook the S store still happens.
  const ExpressionContext withoutHook{vars, vars.e, random, {}};
  assign("S000=2", withoutHook);
  EXPECT_EQ(vars.s(0), 2);
}

// "=" and "==" test equality, "!" and "!=" inequality. Parts combine left to right, and a true
// part followed by '|' ends the test at once. That is why "(V001=4|V002=2&V003=3)" is true while
// "(V001=1|V002=2&V003=3)" gives (false|false)&false. After ',' the next part's result replaces
// the one so far.
TEST_F(ExpressionTest, ConditionsCompareAndCombineLeftToRight) {
  const std::vector<std::pair<std::string_view, bool>> cases{
      {"(V001=4)", true}, {"(V001==4)", true}, {"(V001=5)", false}, {"(V001!5)", true},
      {"(V001!=4)", false}, {"(V001<5)", true}, {"(V001<4)", false}, {"(V001<=4)", true},
      {"(V001>3)", true}, {"(V001>4)", false}, {"(V001>=4)", true}, {"(v001 = 4)", true},
      {"(V001=4) *go next", true}, {"V001=4", true}, {"(V001=4", true}, {"(V001+1=2+3)", true},
      {"(F010=1&V001>=4)", true}, {"(F010=0&V001=4)", false}, {"(V001=5|V001=4)", true},
      {"(V001=4&V001=5)", false}, {"(V001=1|V002=2&V003=3)", false}, {"(V001=4|V002=2&V003=3)", true},
      {"(V001=4,V001=5)", false}, {"(V001=5,V001=4)", true},
      // A part without a comparison keeps the result so far.
      {"(V001=4&V003)", true}, {"(V001)", false}, {"(1)", false}, {"()", false}, {"", false},
      // Only plain blanks are dropped: a tab makes the left side invalid, so 0 is compared.
      {"(V001\t=4)", false}, {"(V003\t=0)", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(test(text, context), expected) << text;
}

TEST_F(ExpressionTest, ConditionStopsAsSoonAsTheAnswerIsFixed) {
  // Seeding makes the state comparable. It still equals 1 afterwards only if neither R10 was ever
  // evaluated.
  random.seed(1);
  EXPECT_TRUE(test("(V001=4|R10=1)", context));
  EXPECT_FALSE(test("(V001=5&R10=1)", context));
  EXPECT_EQ(random.state, 1u);
}

TEST_F(ExpressionTest, ConditionSeesOnlyItsFirstHundredBytes) {
  // The 100 bytes are counted after the '('. With 97 zeros, "…1=1" fits inside the window. With 98
  // zeros, the final "1" falls outside and "1=" compares against 0.
  EXPECT_TRUE(test("(" + std::string(97, '0') + "1=1)", context));
  EXPECT_FALSE(test("(" + std::string(98, '0') + "1=1)", context));
  // Dropped blanks do not count.
  EXPECT_TRUE(test("(" + std::string(200, ' ') + "V001=4)", context));
}

// The first name is the target and the rest are candidates. The stored value never goes below 0,
// so V002=-1 gives 0. Any malformed name, a trailing comma or empty text leaves the target at 77.
TEST_F(ExpressionTest, GetMaxStoresTheLargestCandidateOrZero) {
  vars.v(3) = 9;
  const std::vector<std::pair<std::string_view, int32_t>> cases{
      {"V010,V001,V003", 9}, {"V010,V002", 0}, {"v010,v001", 4}, {"V010", 0}, {"V010, V001 ,V002 ", 4},
      {"P010,V001", 77}, {"V01,V001", 77}, {"V010,V001,X", 77}, {"V010,V00", 77}, {"V010V001", 77},
      {"V010,V001,", 77}, {"", 77},
  };
  for (const auto& [text, expected] : cases) {
    // getMax writes V010, so each case resets it to 77 to show whether a store happened at all.
    vars.v(10) = 77;
    getMax(text, context);
    EXPECT_EQ(vars.v(10), expected) << text;
  }
}

// Checking reads a text exactly as running it does and points at the first place that reads otherwise
// than it looks; offsets are into the text as written, blanks and the condition's "(" included.
TEST(ExpressionCheck, PointsAtTheFirstMisreadPlace) {
  struct Case {
    bool condition;
    std::string text;
    std::optional<size_t> offset;  // none: nothing to report
    std::string_view message;      // the start of the message
  };
  const std::vector<Case> cases{
      {false, "V001=V001+1;F010=1;t0005 = -3", {}, ""},
      {false, "V001=V001+", 9, "nothing follows '+'"},
      {false, "V001 = V001 + ", 12, "nothing follows '+'"},
      {false, "V001=", 5, "no value"},
      {false, "V001=V002*-1", 10, "no value before '-'"},
      {false, "V001=2V002", 6, "no operator before 'V002'"},
      {false, "V001=V0023", 9, "no operator before '3'"},
      {false, "V001=V1", 5, "'V' is no number"},
      {false, "V001=\x82\xa0", 5, "'\x82\xa0' is no number"},
      {false, "V001+=1", 4, "'+' stands where '='"},
      {false, "V001;F010=1", 4, "';' stands where '='"},
      {false, "X001=1", 0, "'X' is no variable"},
      {false, "V01=1;F010=1", 0, "'V' starts no variable"},
      {false, "F010=1;;V001=1;", {}, ""},
      {false, "V001=1,2;F010=1", 6, "the value ends at ','"},
      {false, "F010=1; V001=V002_X", 17, "nothing follows '_X'"},
      {true, "(V001=1&F010=1|V002>=-1)", {}, ""},
      {true, "(F010)", 1, "this part compares nothing"},
      {true, "(V001=1&F010)", 8, "this part compares nothing"},
      {true, "(V001=)", 6, "no value"},
      {true, "( V001 >= V002+ )", 14, "nothing follows '+'"},
      {true, "(" + std::string(120, '0') + "=1)", 101, "only the first 100 bytes"},
  };
  for (const Case& c : cases) {
    const std::optional<ExpressionProblem> problem = c.condition ? checkCondition(c.text) : checkAssignment(c.text);
    // ASSERT here stops the case before *c.offset would be read when no offset is expected.
    ASSERT_EQ(problem.has_value(), c.offset.has_value()) << c.text << ": " << (problem ? problem->message : "");
    if (!problem) continue;
    // Offsets count blanks as written: in "V001 = V001 + ", the '+' sits at offset 12.
    EXPECT_EQ(problem->offset, *c.offset) << c.text;
    EXPECT_TRUE(problem->message.starts_with(c.message)) << c.text << ": " << problem->message;
  }
}

}  // namespace
}  // namespace tavrin::script
