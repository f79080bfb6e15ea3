#pragma once
// The engine's own texts, byte for byte in the code page they are stored in.
#include <string_view>

namespace tavrin::shell {

// Shift-JIS.
inline constexpr std::string_view kApplicationTitle = "\x83\x5B\x83\x93\x83\x74\x83\x48";  // ゼンフォ
inline constexpr std::string_view kMissingGameDataText =
    "\x83\x51\x81\x5B\x83\x80\x83\x66\x81\x5B\x83\x5E\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1\x81\x42";  // ゲームデータを読み込めません。
inline constexpr std::string_view kSetupRequiredText =
    "\x90\xE6\x82\xC9\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82"
    "\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";  // 先にセットアップを実行してください。

// The menu bar's captions and its pop-up menu's items (Shift-JIS).
inline constexpr std::string_view kCaptionExit = "\x8F\x49\x97\xB9";  // 終了
inline constexpr std::string_view kCaptionLoad = "\x83\x8D\x81\x5B\x83\x68";  // ロード
inline constexpr std::string_view kCaptionSave = "\x83\x5A\x81\x5B\x83\x75";  // セーブ
inline constexpr std::string_view kCaptionSaveEdit = "\x83\x5A\x81\x5B\x83\x75\x95\xD2\x8F\x57";  // セーブ編集
inline constexpr std::string_view kCaptionSettings = "\x90\xDD\x92\xE8";  // 設定
inline constexpr std::string_view kCaptionAutoAdvance = "\x8E\xA9\x93\xAE\x91\x97\x82\xE8";  // 自動送り
inline constexpr std::string_view kCaptionAutoNaviEnd = "\x83\x49\x81\x5B\x83\x67\x83\x69\x83\x72\x8F\x49\x97\xB9";  // オートナビ終了
inline constexpr std::string_view kItemBackToTitle = "\x83\x5E\x83\x43\x83\x67\x83\x8B\x82\xD6\x96\xDF\x82\xE9";  // タイトルへ戻る
inline constexpr std::string_view kItemQuitGame = "\x83\x51\x81\x5B\x83\x80\x8F\x49\x97\xB9";  // ゲーム終了
inline constexpr std::string_view kItemSceneSkip = "\x83\x56\x81\x5B\x83\x93\x83\x58\x83\x4C\x83\x62\x83\x76";  // シーンスキップ
inline constexpr std::string_view kItemReplayEnd = "\x89\xF1\x91\x7A\x83\x82\x81\x5B\x83\x68\x8F\x49\x97\xB9";  // 回想モード終了

// GBK.
inline constexpr std::string_view kCloseQuestionGbk =
    "\xA5\xB2\xA9\x60\xA5\xE0\xA4\xF2\xBD\x4B\xC1\xCB\xA4\xB7\xA4\xDE\xA4\xB9\xA4\xAB\xA3\xBF";  // ゲームを終了しますか？
inline constexpr std::string_view kConfirmCaptionGbk = "\xC8\xB7\xC8\xCF";                    // 确认
// The notices and questions of saving and loading (GBK). "保存失败" and "存档已损坏" are tavrin's own.
inline constexpr std::string_view kSavedNoticeGbk = "\xD2\xD1\xB1\xA3\xB4\xE6\xCD\xEA\xB1\xCF";  // 已保存完毕
inline constexpr std::string_view kSaveFailedNoticeGbk = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC";  // 保存失败
inline constexpr std::string_view kDamagedNoticeGbk = "\xB4\xE6\xB5\xB5\xD2\xD1\xCB\xF0\xBB\xB5";  // 存档已损坏
inline constexpr std::string_view kLoadingNoticeGbk = "\xD5\xFD\xD4\xDA\xB6\xC1\xC8\xA1\xB4\xE6\xB5\xB5";  // 正在读取存档
inline constexpr std::string_view kQuickLoadQuestionGbk =
    "\xD2\xAA\xBF\xEC\xCB\xD9\xB6\xC1\xC8\xA1\xC2\xF0\xA3\xBF";  // 要快速读取吗？
inline constexpr std::string_view kBackToTitleQuestionGbk =
    "\xA5\xBF\xA5\xA4\xA5\xC8\xA5\xEB\xA4\xD8\x91\xF8\xA4\xEA\xA4\xDE\xA4\xB9\xA4\xAB\xA3\xBF";  // タイトルへ戻りますか？

inline constexpr std::string_view kOverwriteQuestionGbk =
    "\xD2\xAA\xB8\xB2\xB8\xC7\xB4\xE6\xB5\xB5\xC2\xF0\xA3\xBF";  // 要覆盖存档吗？

}  // namespace tavrin::shell
