#pragma once
// Finds an installed font file for a face name as games and players write it, through fontconfig.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

struct FaceMatch {
  std::string path;    // the font file
  int index = 0;       // the face within the file
  std::string family;  // the matched family (UTF-8)
  bool embolden = false;  // bold was asked for and the face is not bold: thicken the outlines
  bool japanese = false;  // the face has kana and common kanji
};

// A face name reduced for comparison: full-width Latin letters, digits and spaces to their ASCII forms,
// letters to lower case, spaces dropped ("ＭＳ Ｐゴシック" → "mspゴシック").
std::string faceKey(std::string_view utf8Name);

class FaceMatcher {
 public:
  FaceMatcher();
  ~FaceMatcher();
  FaceMatcher(const FaceMatcher&) = delete;
  FaceMatcher& operator=(const FaceMatcher&) = delete;

  // The face for `faceName`: the alias table's choices for the names of the classic system faces, else
  // the named family itself; when that is not installed or cannot show Japanese, a Japanese face; when
  // none is installed, any outline face. nullopt only when fontconfig knows no outline font at all.
  std::optional<FaceMatch> match(std::string_view faceName, bool bold);
  // An outline face that has the character `unicode`, for text in a face that lacks it (simplified
  // Chinese in a Japanese face, say). nullopt when no installed face has it.
  std::optional<FaceMatch> matchCharacter(char32_t unicode, bool bold);
  // Every family name of every installed outline face, in fontconfig's order.
  std::vector<std::string> families();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::platform
