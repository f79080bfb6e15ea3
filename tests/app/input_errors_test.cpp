// The tools given a directory or a FIFO where a file belongs: one message naming the path and the
// system's reason, exit code 2, nothing written, no wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "app/commands.h"
#include "support/archive_builder.h"

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchDir;

TEST(ToolInputs, ADirectoryOrFifoArgumentIsOneClearError) {
  ScratchDir dir;
  const std::string folder = (dir.path() / "folder").string();
  fs::create_directory(folder);
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = (dir.path() / "out").string();
  const std::string config = (dir.path() / "config").string();
  struct Case {
    int (*run)(Args);
    std::vector<std::string> args;
    std::string bad;
  };
  const std::vector<Case> cases = {
      {runScriptCommand, {"encode", folder, out}, folder},
      {runScriptCommand, {"decode", fifo, out}, fifo},
      {runImageCommand, {"encode", folder, out}, folder},
      {runImageCommand, {"decode", fifo, out}, fifo},
      {runWadyCommand, {"encode", "--coding", "block", folder, out}, folder},
      {runWadyCommand, {"decode", "--coding", "stream", folder, out}, folder},
      {runEffectsSheetCommand, {folder, fifo, out}, folder},
      {runPlayCommand, {dir.path().string(), "--headless", "--config-dir", config, "--input", folder}, folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.run(c.args), 2);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.bad + ": is a "), std::string::npos) << errors;
    // One line per bad argument, each naming its path and the reason.
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find(": is a "), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace tavrin::app
