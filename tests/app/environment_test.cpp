/*
 * Checks where the settings file and the temporary directory are looked for, driven by the
 * environment variables each one reads. Each test saves the variables it touches, sets or unsets
 * them for every case through setenv and unsetenv, and puts the saved values back at its end, so
 * later tests see the environment as it was.
 */
#include "app/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;

TEST(DefaultSettingsPath, FollowsTheConfigDirectoryConvention) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An XDG_CONFIG_HOME that is empty or relative is passed over like an unset one, falling back to
  // HOME/.config; with neither variable set the file lands in the working directory.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/tavrin/settings.ini"},
      {"", "/home/u", "/home/u/.config/tavrin/settings.ini"},
      {"relative", "/home/u", "/home/u/.config/tavrin/settings.ini"},
      {nullptr, "/home/u", "/home/u/.config/tavrin/settings.ini"},
      {nullptr, nullptr, "./tavrin-settings.ini"},
  };
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  const auto xdg = saved("XDG_CONFIG_HOME");
  const auto home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(defaultSettingsPath(), fs::path(c.expected));
  }
  put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

TEST(TemporaryDirectory, EndsInASlashAndFallsBackToTmp) {
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  const char* names[] = {"TEMP", "TMP", "TMPDIR"};
  std::optional<std::string> kept[3];
  for (int i = 0; i < 3; ++i) kept[i] = saved(names[i]);
  // With all three unset the result is /tmp/; TMPDIR then gets a trailing slash added, and TEMP,
  // set beside it, wins without its own slash being doubled.
  for (const char* name : names) put(name, nullptr);
  EXPECT_EQ(temporaryDirectory(), "/tmp/");
  put("TMPDIR", "/var/tmp");
  EXPECT_EQ(temporaryDirectory(), "/var/tmp/");
  put("TEMP", "/scratch/");
  EXPECT_EQ(temporaryDirectory(), "/scratch/");
  for (int i = 0; i < 3; ++i) put(names[i], kept[i] ? kept[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace tavrin::app
