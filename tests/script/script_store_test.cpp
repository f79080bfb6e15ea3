#include "script/script_store.h"

#include <gtest/gtest.h>

#include "support/script_text.h"

#include <cstring>
#include <random>

#include "support/archive_builder.h"
#include "support/game_builder.h"
#include "base/encoding.h"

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

// The search as a scan from the start: the first ":" whose rest of line equals the name.
int32_t scannedLabel(const ScriptState& s, std::string_view name) {
  std::string_view script(reinterpret_cast<const char*>(s.scriptBuffer.data()), static_cast<size_t>(s.scriptSize));
  for (size_t pos = script.find(':'); pos != std::string_view::npos; pos = script.find(':', pos + 1)) {
    size_t end = std::min(script.find('\0', pos + 1), script.size());
    if (text::equalsFolded(script.substr(pos + 1, end - pos - 1), name)) {
      return static_cast<int32_t>(std::min(end + 1, script.size()));
    }
  }
  return -1;
}

TEST(ScriptStore, IndexedLabelsAgreeWithAScanFromTheStart) {
  // Two-byte characters whose trail bytes are a letter ("\x82\x61" is not "\x82\x41"), several ":" on a
  // line, an empty tail, a label also matched later.
  ScriptState s = scriptOf("x:a:b|:\x82\x61z|:\x82\x41Z|:|*chain o:A:B|:a:b|:end");
  for (std::string_view name : {"a:b", "A:B", "b", "\x82\x61Z", "\x82\x41z", "", "end", "END", "x", "\x82"}) {
    EXPECT_EQ(findLabel(s, name), scannedLabel(s, name)) << name;
  }
  // Generated scripts of short lines over a small alphabet, so that tails repeat and collide.
  std::mt19937 random(16);
  const std::string alphabet = "aAbB:\x82|";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += alphabet[random() % alphabet.size()];
    s = scriptOf(text);
    for (std::string_view name : {"a", "A", "ab", "AB", "b", "", "\x82" "a", "a:b", "bA"}) {
      ASSERT_EQ(findLabel(s, name), scannedLabel(s, name)) << text << " / " << name;
    }
  }
}

TEST(ScriptStore, NewScriptBytesReplaceTheLabelIndex) {
  ScriptState s = scriptOf(":one|xxxxxxxx|");
  EXPECT_EQ(findLabel(s, "one"), 5);
  const std::string next = std::string("y\0:one\0", 7);
  setScriptBytes(s, {reinterpret_cast<const uint8_t*>(next.data()), next.size()});
  EXPECT_EQ(findLabel(s, "one"), 7);
  EXPECT_EQ(s.scriptBuffer[8], 0);  // nothing of the longer script remains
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
