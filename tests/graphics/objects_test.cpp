// Objects: the subcommand table, composing over the back surface or the buffer, clipping, and the
// commands in scripts (the wait, and what a show or an update does to them).
#include "graphics/objects.h"

#include <gtest/gtest.h>

#include "support/game_builder.h"

namespace tavrin::graphics {
namespace {

// A w × 2h sheet: colour (10, 20, 30) over a mask that is 255 in the left half and 0 in the right.
Surface sheet(int w, int h) {
  Surface s(w, 2 * h);
  for (int y = 0; y < 2 * h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + 3 * x;
      if (y < h) {
        p[0] = 10, p[1] = 20, p[2] = 30;
      } else {
        p[0] = p[1] = p[2] = x < w / 2 ? 255 : 0;
      }
    }
  }
  return s;
}

// Every pixel a different colour, so a misplaced copy shows.
Surface patterned() {
  Surface s(kScreenWidth, kScreenHeight);
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 7 + i / 2400);
  return s;
}

TEST(objects, SubcommandsMatchInTableOrder) {
  struct Case {
    std::string_view text;
    ObjectOp op;
    std::string_view arguments;
  };
  const Case cases[] = {
      {"load 3,PLANE", ObjectOp::Load, "3,PLANE"}, {"del 3", ObjectOp::Delete, "3"},
      {"set 1,2,3,50", ObjectOp::Set, "1,2,3,50"}, {"era 1,2,3", ObjectOp::Erase, "1,2,3"},
      {"b_make", ObjectOp::MakeBuffer, ""},        {"b_end", ObjectOp::EndBuffer, ""},
      {"b_reset", ObjectOp::ResetBuffer, ""},      {"b_set 0,V1,5", ObjectOp::SetInBuffer, "0,V1,5"},
      {"b_show", ObjectOp::ShowBuffer, ""},        {"fix 0,1,2", ObjectOp::Fix, "0,1,2"},
      {"fix", ObjectOp::Fix, ""},                  {"set0,1", ObjectOp::None, ""},
      {"move 1", ObjectOp::None, ""},
  };
  for (const Case& c : cases) {
    const ObjectCommand command = matchObjectCommand(c.text);
    EXPECT_EQ(command.op, c.op) << c.text;
    EXPECT_EQ(command.arguments, c.arguments) << c.text;
  }
}

TEST(objects, ASheetOfTwiceTheHeightGivesTheObjectAndEmptySlotsDoNothing) {
  ObjectSet objects;
  Surface picture = sheet(64, 64);
  loadObject(objects, 5, &picture);
  EXPECT_EQ(objects.slot(5)->work.width, 64);
  EXPECT_EQ(objects.slot(5)->work.height, 64);
  Surface odd = sheet(10, 3);
  odd.resize(10, 7);
  loadObject(objects, 6, &odd);
  EXPECT_EQ(objects.slot(6)->work.height, 3);
  // A missing picture keeps the old one; slots outside 0–31 are nobody's.
  loadObject(objects, 5, nullptr);
  EXPECT_EQ(objects.slot(5)->sheet.height, 128);
  for (int n : {-1, 32}) {
    loadObject(objects, n, &picture);
    EXPECT_EQ(objects.slot(n), nullptr);
  }
  Surface back = patterned(), window = back;
  EXPECT_FALSE(setObject(objects, 7, 0, 0, back, window));
  EXPECT_FALSE(setInBuffer(objects, 5, 0, 0));  // no buffer
  deleteObject(objects, 5);
  EXPECT_FALSE(objects.slot(5)->loaded);
  EXPECT_EQ(window.pixels, back.pixels);
}

// set composes over the back surface on the window only; era at the same place puts back exactly
// what was there, also where the object hangs over an edge.
TEST(objects, EraRestoresWhatSetCovered) {
  ObjectSet objects;
  Surface picture = sheet(64, 64);
  loadObject(objects, 0, &picture);
  const Surface back = patterned();
  struct Place {
    int x, y;
  };
  for (const Place& p : {Place{100, 200}, Place{-20, -30}, Place{770, 570}}) {
    Surface window = back;
    ASSERT_TRUE(setObject(objects, 0, p.x, p.y, back, window));
    const int px = std::max(p.x, 0) + 1, py = std::max(p.y, 0) + 1;  // inside the opaque left half
    const uint8_t* shown = window.row(py) + 3 * px;
    EXPECT_EQ(shown[0], (back.row(py)[3 * px] * 0 + 10 * 255) >> 8) << p.x;
    const int cx = p.x + 50, cy = std::max(p.y, 0) + 1;  // the transparent right half keeps the scene
    if (cx < kScreenWidth) {
      EXPECT_EQ(window.row(cy)[3 * cx + 1], (back.row(cy)[3 * cx + 1] * 255) >> 8);
    }
    ASSERT_TRUE(eraseObject(objects, 0, p.x, p.y, back, window));
    EXPECT_EQ(window.pixels, back.pixels) << p.x << "," << p.y;
  }
}

TEST(objects, FixAlsoDrawsOntoTheBackSurfaceAndTheBufferCollectsObjects) {
  ObjectSet objects;
  Surface picture = sheet(64, 64);
  loadObject(objects, 0, &picture);
  Surface back = patterned(), window = back;
  ASSERT_TRUE(fixObject(objects, 0, 10, 10, back, window));
  EXPECT_EQ(window.pixels, back.pixels);

  back = patterned();
  window = back;
  EXPECT_TRUE(makeBuffer(objects));
  EXPECT_FALSE(makeBuffer(objects));
  ASSERT_TRUE(resetBuffer(objects, back));
  ASSERT_TRUE(setInBuffer(objects, 0, 300, 300));
  ASSERT_TRUE(setInBuffer(objects, 0, 270, 300));  // its clear half over the first's solid half
  EXPECT_EQ(window.pixels, back.pixels);           // nothing shown yet
  ASSERT_TRUE(showBuffer(objects, window));
  const int solid = 10 * 255 >> 8;
  EXPECT_EQ(window.row(301)[3 * 271], solid);
  EXPECT_EQ(window.row(301)[3 * 305], solid * 255 >> 8);  // composed over the buffer, not the back surface
  endBuffer(objects);
  EXPECT_FALSE(showBuffer(objects, window));
}

class objects_in_scripts : public ::testing::Test {
 protected:
  void start(const std::string& main) {
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar",
                                  {{"A01", fixtures::solidPicture(800, 600, 200, 100, 50)}, {"PLANE", sheet(64, 64)}});
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
    game = std::make_unique<fixtures::HeadlessGame>(dir.path());
  }
  const Surface& window() { return game->host.windowContents(); }
  bool objectAt(int x, int y) { return window().row(y + 1)[3 * (x + 1)] == 10 * 255 >> 8; }

  fixtures::ScratchDir dir;
  std::unique_ptr<fixtures::HeadlessGame> game;
};

TEST_F(objects_in_scripts, AShowRemovesObjectsAndAnUpdateKeepsAFixedOne) {
  struct Case {
    std::string after;
    bool kept;
  };
  for (const Case& c : {Case{"*obj_set 0,100,100\n*gra A01\n", false}, Case{"*obj_fix 0,100,100\n*update\n", true},
                        Case{"*obj_fix 0,100,100\n*update\n*gra A01\n", false}}) {
    start("*gra A01\n*obj_load 0,PLANE\n" + c.after + "*sleep 1000\n");
    game->runUntil(3000);
    EXPECT_EQ(objectAt(100, 100), c.kept) << c.after;
    game.reset();
  }
}

// One set per loop turn with a wait of 50: the turns are 50 ms apart on the host's clock.
TEST_F(objects_in_scripts, SetWithAWaitPacesALoop) {
  start("*gra A01\n*obj_load 0,PLANE\n!V001=0\n:loop\n*obj_set 0,V001,10,50\n!V001=V001+10\n"
        "*if (V001<200) *go loop\n*sleep 1000\n");
  std::vector<uint32_t> moves;
  int lastX = -1;
  game->host.setClockObserver([&](uint32_t now) {
    for (int x = 0; x < 200; x += 10) {
      if (x != lastX && objectAt(x + 30, 10) && !objectAt(x + 40, 10) && x + 40 < 800) {
        lastX = x;
        moves.push_back(now);
      }
    }
  });
  game->runUntil(3000);
  ASSERT_GE(moves.size(), 10u);
  for (size_t i = 2; i < moves.size(); ++i) EXPECT_EQ(moves[i] - moves[i - 1], 50u) << i;
  EXPECT_EQ(game->engine.objects.slot(0)->work.width, 64);
}

}  // namespace
}  // namespace tavrin::graphics
