#pragma once
// A scene replay: the viewer's replay list and the recollection screen play a scene script in the game
// screen, then come back to the screen that started it with the script exactly where it was (the
// script, its read position and every call-stack frame with its return position).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_writer.h"
#include "script/script_state.h"

namespace tavrin::shell {

class Engine;

enum class ReplayOrigin { Viewer, Recollection };

// Where the script stood when the replay started.
struct ReplayReturnPoint {
  std::string currentScriptName;
  std::string loadedScriptName;  // the name the script was loaded by (may be longer than the stored name)
  int32_t readPos = 0;
  int callDepth = 0;
  std::array<script::CallFrame, script::kCallStackFrames> callStack{};
  int screenMode = 0;
  ReplayOrigin origin = ReplayOrigin::Viewer;
};

// A replayed scene's script name as stored: what comes before the first ':' (a label may follow it),
// cut to the 29 bytes the stored name holds.
std::string replayScriptName(std::string_view target);

class SceneReplay {
 public:
  // Puts the origin's screen back up once the script is restored (screen mode, pictures, drawing).
  using ReopenScreen = std::function<void()>;

  explicit SceneReplay(Engine& engine) : engine_(engine) {}

  void setReopen(ReplayOrigin origin, ReopenScreen reopen);

  // Saves the return point, sets screen mode 0 and the replay flag, empties the call stack, resets the
  // text state, hides the text window, loads `script` and jumps to `label` (when not empty); shows
  // "回想モード終了". False (and nothing changed) when the script does not exist.
  bool startSceneReplay(ReplayOrigin origin, std::string_view script, std::string_view label);
  // The next scene of a running replay (a recollection record): as startSceneReplay, keeping the saved
  // return point. False when no replay runs or the script does not exist.
  bool playNextScene(std::string_view script, std::string_view label);
  // The end of a replay (`end` with an empty stack, `exit`, "回想モード終了"): stops the looping sound
  // effect, clears the flag, restores the return point exactly, hides the text window, turns novel mode
  // off (S150 = 0, S004 = 0), hides "シーンスキップ" and "回想モード終了" and reopens the origin's screen.
  // Nothing when no replay runs.
  void replayReturn();
  // A load or the return to the title leaves the replay where it is: the flag and the return point go.
  void abandon();

  bool replayActive() const { return returnPoint_.has_value(); }
  const std::optional<ReplayReturnPoint>& returnPoint() const { return returnPoint_; }
  // Its section of the state dump: "replay".
  void dump(base::JsonWriter& json) const;

 private:
  bool loadScene(std::string_view script, std::string_view label);
  void restoreScript(const ReplayReturnPoint& point);

  Engine& engine_;
  std::optional<ReplayReturnPoint> returnPoint_;
  std::array<ReopenScreen, 2> reopen_{};
};

}  // namespace tavrin::shell
