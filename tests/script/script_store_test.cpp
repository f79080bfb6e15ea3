#include "script/script_store.h"

#include <gtest/gtest.h>

#include "support/script_text.h"

#include <cstring>

#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin::script {
namespace {

using fixtures::scriptOf;

TEST(ScriptStore, StoredBytesAreNegated) {
  std::vector<uint8_t> bytes{0xD6, 0x99, 0x91, 0x00};
  negateBytes(bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("*go\0", 4));
}

TEST(ScriptStore, FindLabelMatchesWholeTailBlindToCase) {
  ScriptState s = scriptOf("*go start|:start |:Start|next|");
  // ":start " has a trailing blank and does not match; ":Start" does, and the result is the next line.
  EXPECT_EQ(findLabel(s, "start"), 25);
  EXPECT_EQ(findLabel(s, "START"), 25);
  EXPECT_EQ(findLabel(s, "missing"), -1);
}

TEST(ScriptStore, LabelTailInsideAChainLineWins) {
  ScriptState s = scriptOf("*chain other:done|text|:done|after|");
  EXPECT_EQ(findLabel(s, "done"), 18);  // the line after the chain line
}

TEST(ScriptStore, LabelOnLastLineWithoutNulEndsAtScriptEnd) {
  ScriptState s = scriptOf("a|:end");
  EXPECT_EQ(findLabel(s, "end"), s.scriptSize);
}

TEST(ScriptStore, BlockSearches) {
  ScriptState s = scriptOf("{:case(1)|x|}:other|}:Case|tail|");
  EXPECT_EQ(findBlockEnd(s, 0, "CASE"), 20);
  EXPECT_EQ(findBlockEnd(s, 0, "none"), s.scriptSize);  // missing end: continue at the end of the script
  EXPECT_EQ(findBlockStart(s, 0, "CA"), 0);
  EXPECT_EQ(findBlockStart(s, 1, "CA"), kBlockNotFound);
  EXPECT_EQ(findLineStartingWith(s, 0, '}'), 12);
  EXPECT_EQ(findLineStartingWith(s, 0, '#'), s.scriptSize);
  EXPECT_EQ(findByte(s, 0, 'x'), 10);
  EXPECT_EQ(findByte(s, 5, '#'), 5);
}

TEST(ScriptStore, SearchesClampPositionsOutsideTheScript) {
  ScriptState s = scriptOf("a|b|");
  EXPECT_EQ(findLineStartingWith(s, 999, 'a'), s.scriptSize);
  EXPECT_EQ(findBlockEnd(s, -5, "x"), s.scriptSize);
  EXPECT_EQ(findByte(s, 999, 'a'), 999);
}

TEST(ScriptStore, CallStackRefusesTheTenthFrame) {
  ScriptState s;
  for (int i = 0; i < kCallStackFrames; ++i) {
    s.readPos = 10 * i;
    ASSERT_TRUE(pushCall(s));
    ++s.callDepth;
  }
  EXPECT_FALSE(pushCall(s));
  CallFrame frame;
  ASSERT_TRUE(popCall(s, frame));
  EXPECT_EQ(frame.returnPos, 80);
  EXPECT_EQ(s.callDepth, 8);
}

class ScriptLoading : public ::testing::Test {
 protected:
  fixtures::ScratchDir dir;
};

TEST_F(ScriptLoading, LaterArchiveShadowsAndAbsentNameChangesNothing) {
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"MAIN", "old\n"}, {"other", "x\n"}});
  fixtures::writeScriptArchive(dir.path(), "zr_data2.qar", {{"Main", "new\n"}});
  resources::ArchiveSet set = resources::loadArchiveSet(dir.path());
  ScriptState s;
  ASSERT_EQ(loadScriptBytes(s, set, "main", LoadMode::Run), LoadResult::Loaded);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.scriptBuffer.data()), 4), std::string("new\0", 4));
  EXPECT_EQ(s.loadedScriptName, "main");
  s.readPos = 2;
  EXPECT_EQ(loadScriptBytes(s, set, "absent", LoadMode::Run), LoadResult::NotFound);
  EXPECT_EQ(s.readPos, 2);
  EXPECT_EQ(s.loadedScriptName, "main");
  ASSERT_EQ(loadScriptBytes(s, set, "OTHER", LoadMode::Data), LoadResult::Loaded);
  EXPECT_EQ(s.dataSize, 2);
  EXPECT_EQ(s.readPos, 2);  // a data load leaves the running script alone
}

TEST_F(ScriptLoading, OversizedScriptIsRefused) {
  std::vector<uint8_t> big(static_cast<size_t>(kScriptBufferSize) + 1, 0xFF);
  dir.write("zr_data.qar", fixtures::buildArchive(resources::Layout::S, {{"BIG", big}}));
  resources::ArchiveSet set = resources::loadArchiveSet(dir.path());
  ScriptState s;
  EXPECT_EQ(loadScriptBytes(s, set, "big", LoadMode::Run), LoadResult::TooLarge);
  EXPECT_EQ(s.scriptSize, 0);
}

}  // namespace
}  // namespace tavrin::script
