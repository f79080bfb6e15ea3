#pragma once
// The system variables (bank S) with a fixed meaning: the engine reads and writes them, and scripts
// may too. Every other S cell is free for scripts.
namespace tavrin::script {

enum SystemVariable : int {
  kSysMenuState = 0,         // the menu bar: 0 save and load, 1 load only, 2 or 3 neither; assigning re-applies it
  kSysMusicRequested = 3,    // the music number the script asked for last, 0 none
  kSysWindowLayout = 4,      // the text window's layout: 0 puts the side characters at 250 and 550, else 280 and 600
  kSysMusicPlaying = 5,      // the music number playing in any music mode, 0 none
  kSysCustomName = 6,        // 1 when the player's surname differs from the default one
  kSysNovelDimming = 8,      // how far novel mode darkens the scene, in sixteenths (× 16)
  kSysNovelKeepPage = 9,     // novel mode: 0 clear the text page when the scene is redrawn, 1 keep and redraw it
  kSysBacktoPoint = 10,      // the return point of `backto` (a script offset), 0 after every script load
  kSysSceneFilter = 11,      // 0 none, 1 darken, 2 sepia, 3 grey, 4 rotated by 180°
  kSysMirrorCentre = 12,     // 1 mirrors the centre character when it is loaded
  kSysFilterDarkening = 13,  // filter 1's level in sixteenths, 0–16
  kSysPartsLoaded = 15,      // `partsload` loaded a second picture (the click map's highlight)
  kSysFadeSteps = 16,        // effect 17's number of steps
  kSysTransitionCut = 19,    // 1 when the last transition was cut short
  kSysLeftCentre = 20,       // the left character's horizontal centre
  kSysRightCentre = 21,      // the right character's horizontal centre
  kSysCharacters = 23,       // characters present: 4 the centre one, bit 0 left, bit 1 right, 0 none
  kSysDrawOrder = 24,        // 0 draws the left character first, otherwise the right one
  kSysReadMark = 25,         // the read mark of the current message
  kSysAutoSpeed = 26,        // automatic advance: 0 off, 1–10 its speed
  kSysLastAutoSpeed = 27,    // the automatic-advance speed chosen last, 5 at start
  kSysNoAutoSave = 28,       // automatic saves are off while it is not 0
  kSysClearedAtStart = 31,   // no meaning for the engine: set to 0 at start
  kSysClearedByNovelEnd = 32,  // no meaning for the engine: set to 0 when novel mode ends
  kSysAnimationSkipped = 40,  // 1 after an animation was cut short
  kSysWindowAtBottom = 50,   // the text window at the bottom when not 0, at the top when 0
  kSysWindowStyle = 51,      // the text window's picture style (setting "TXWStyle")
  kSysSkipButton = 60,       // the quick buttons' skip button state
  kSysAutoButton = 61,       // the quick buttons' automatic-advance button state
  kSysSurnameSpeaker = 80,   // 1: a loaded speaker name is replaced by the player's surname
  kSysClearCount = 100,      // how often the game was cleared (setting "Clear")
  kSysNovelMode = 150,       // novel mode (full-screen text) on
  kSysDecisionMode = 151,    // decision recording: 1 record the player's choices and map clicks, 2 replay them
  kSysDecisionCount = 152,   // decisions recorded
  kSysDecisionReplay = 153,  // the replay's position
};

}  // namespace tavrin::script
