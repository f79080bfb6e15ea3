// The recollection's scene list ("sys_flashbak") and the seen flags a script load sets.
#include <gtest/gtest.h>

#include <string>

#include "text/scene_list.h"
#include "support/script_text.h"

namespace tavrin::text {
namespace {

using fixtures::nulLines;

TEST(recollection_scene_list, ReadsMarkersHeadersAndScenesUpToEnd) {
  const SceneList list = readSceneList(nulLines(
      {"  :MORNING ", "", "*Group one", "\tFirst scene,s01  ", "Second,s02,extra", "no label", ":END", "After,s09"}));
  const std::vector<std::string> texts{":MORNING", "*Group one", "First scene", "Second", "no label", ":END"};
  const std::vector<std::string> labels{"", "", "s01", "s02", "", ""};
  EXPECT_EQ(list.texts, texts);
  EXPECT_EQ(list.labels, labels);
}

TEST(recollection_scene_list, LineFeedsAndCarriageReturnsEndLinesToo) {
  const SceneList list = readSceneList(":BATH1\r\n*H\r\nA,a1\nB,b1");
  EXPECT_EQ(list.labels, (std::vector<std::string>{"", "", "a1", "b1"}));
}

TEST(recollection_scene_list, LoadingASceneMarksItAndItsHeaderOnly) {
  const SceneList list = readSceneList(nulLines(
      {":MORNING", "*Head A", "a,S01", "b,S02", ":BATH1", "c,S03", "*Head B", "d,S04", ":END"}));
  struct Case {
    std::string_view name;
    int line;
    std::vector<int> flags;
  } cases[] = {
      {"s01", 2, {1, 2}},  // the header above, label compared blind to case
      {"S02", 3, {1, 3}},  // the nearest header, over scenes between
      {"S03", 5, {5}},     // no header before it in its tab: the walk stops at the marker
      {"S04", 7, {6, 7}},
      {"S05", -1, {}},
      {"", -1, {}},  // markers and headers have empty labels; an empty name is no scene
  };
  for (const Case& c : cases) {
    SceneSeenFlags seen;
    EXPECT_EQ(markSceneSeen(list, seen, c.name), c.line) << c.name;
    std::vector<int> set;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
      if (seen.get(i)) set.push_back(i);
    }
    EXPECT_EQ(set, c.flags) << c.name;
  }
}

TEST(recollection_scene_list, LinesPastTheFlagLimitCarryNoFlag) {
  std::string data = nulLines({":EVENT1", "*Head"});
  for (int i = 2; i < kSceneFlagLimit + 2; ++i) data += "s," + std::to_string(i) + '\0';
  const SceneList list = readSceneList(data);
  SceneSeenFlags seen;
  EXPECT_EQ(markSceneSeen(list, seen, std::to_string(kSceneFlagLimit)), kSceneFlagLimit);
  EXPECT_FALSE(seen.get(kSceneFlagLimit));
  EXPECT_TRUE(seen.get(1));  // its header still is below the limit
}

}  // namespace
}  // namespace tavrin::text
