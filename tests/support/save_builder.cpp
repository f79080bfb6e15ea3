/*
 * Builds one persist::SaveFile with a value in each of its blocks and returns it by value. Several
 * arrays are set near both ends, such as flag bits 3 and 1023 and v entries 12 and 999. The name
 * fields agree with the state, as in the two call-stack names for callDepth 2.
 */
#include "support/save_builder.h"

#include <cstring>

namespace tavrin::fixtures {

persist::SaveFile sampleSave() {
  persist::SaveFile s;
  s.description = "2000/01/01 00:00:05  Chapter";
  persist::setBit(s.f, 3);
  persist::setBit(s.f, 1023);
  s.decisions[0] = 2;
  s.decisions[1] = 1;
  s.v[12] = -7;
  s.v[999] = 123456;
  s.s[26] = 4;
  s.s[199] = 9;
  persist::setBit(s.readMarks, 80000);
  persist::setBit(s.t, 9999);
  s.state.callDepth = 2;
  // Only the first two return positions are non-zero, one for each frame of callDepth 2.
  s.state.returnPos = {10, 20, 0, 0, 0, 0, 0, 0, 0};
  s.state.windowVisible = true;
  s.state.waitTicks = 3;
  s.state.charDelay = 1;
  s.state.clickWaitKind = 1;
  s.state.cursorCol = 12;
  s.state.cursorRow = 2;
  s.state.largeText = 1;
  s.state.textColour = 4;
  s.state.logCount = 2;
  s.state.logPos = 145;
  s.state.interpreterRunning = true;
  s.state.needLine = true;
  s.state.lineStart = 100;
  s.state.readPos = 120;
  s.state.scriptSize = 500;
  s.state.linePos = 5;
  s.state.novelMode = 1;
  s.state.pageEmpty = true;
  // Two backlog entries, at bytes 0 and 70, are copied without a terminator, matching logCount 2.
  std::memcpy(s.backlog.data(), "first", 5);
  std::memcpy(s.backlog.data() + 70, "second", 6);
  std::memcpy(s.lineBuffer.data(), "*go x", 5);
  s.names.callStack[0] = "main";
  s.names.callStack[1] = "intro";
  s.names.currentScript = "text";
  s.names.loadedScript = "text";
  s.names.background = "A02";
  s.names.charName = "B01";
  s.names.rightChar = "B02";
  s.names.recordStartScript = "intro";
  s.names.loopingSound = "SE10";
  s.names.messageVoice = "V001";
  s.names.speaker = "Aoi";
  s.strings[0] = "name";
  s.strings[19] = "last";
  s.pageChars[1][3] = 'A';
  s.pageAttrs[19][99] = 7;
  return s;
}

}  // namespace tavrin::fixtures
