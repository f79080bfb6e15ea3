#pragma once
// Screen mode 4: the town map and the schedule chart, as the input owner of that mode, and the jumps
// they make into the location scripts. The state and the drawing are extras' (map_screen, schedule_chart).
#include "base/json_writer.h"
#include "extras/map_screen.h"
#include "shell/screen.h"
#include "text/day_table.h"

namespace tavrin {
namespace audio { class SoundSystem; }
namespace graphics { struct SurfaceSet; }
namespace persist { class SettingsStore; }
namespace script { enum class LoadMode; }
}  // namespace tavrin

namespace tavrin::shell {

struct ShellState;
struct GameState;

// The engine's services the map asks for: the location scripts and its day table.
class MapServices {
 public:
  // Loads a script by name with the engine's side effects (LoadMode::Run resumes the interpreter).
  virtual bool loadScript(std::string_view name, script::LoadMode mode) = 0;
  virtual void resetTextState() = 0;
  // Loads a data script into the second buffer; its bytes, or nothing when it does not load.
  virtual std::string_view loadDataScript(std::string_view name) = 0;

 protected:
  ~MapServices() = default;
};

// What the map and the chart work on.
struct MapEnv {
  MapServices& services;
  platform::Host& host;
  const persist::SettingsStore& settings;
  ShellState& shell;
  GameState& game;
  graphics::SurfaceSet& surfaces;
  const resources::ArchiveSet& archives;
  graphics::PictureBuffers& pictureBuffers;
  audio::SoundSystem& sound;
};

class MapNavigation final : public Screen {
 public:
  explicit MapNavigation(MapEnv env) : env_(env) {}

  // Start-up: the day table from "mapctrl".
  void loadDayTable();
  // enterMap: the map of the in-game date, with the chart button or without; screen mode 4.
  void enter(bool chartButton);
  // leaveMap: the map pictures go unless the memory-resident setting keeps them.
  void leave();
  // leaveChart: the chart pictures go.
  void leaveChart();
  // A load (or the return to the title) leaves the map and the chart for the game screen.
  void takeDown();

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseUp(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void wheel(int delta) override;

  // Its sections of the state dump: "dayTable" and "map".
  void dump(base::JsonWriter& json) const;

  text::DayTable dayTable;
  extras::MapState state;

 private:
  void mapClick();
  void jumpToLocation(int location);
  void openChart();
  void chartClick(int x, int y);
  void enterCell(int day, int location);
  void showChart();
  void present(bool chart);
  void loadLocationScript(int location);

  MapEnv env_;
};

}  // namespace tavrin::shell
