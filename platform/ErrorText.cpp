#include "platform/ErrorText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Cp932.h"

namespace kestrin {

namespace {

struct ErrorSentence {
  int code;
  const char* text;
};

// The errors a user meets when opening or saving a file, worded for that user.
const ErrorSentence kSentences[] = {
    {ENOENT, "ファイルまたはフォルダーが見つかりません。"},
    {ENOTDIR, "パスの途中にフォルダーでないものがあります。"},
    {EACCES, "アクセス権がありません。"},
    {EPERM, "アクセス権がありません。"},
    {ENOSPC, "ディスクの空き容量が足りません。"},
    {EDQUOT, "ディスクの使用量の上限を超えました。"},
    {EROFS, "読み取り専用のファイル システムです。"},
    {EISDIR, "フォルダーです。ファイルを指定してください。"},
    {ENAMETOOLONG, "ファイル名が長すぎます。"},
    {ELOOP, "シンボリック リンクの参照が多すぎます。"},
    {EIO, "ディスクの読み書き中にエラーが発生しました。"},
    {EFBIG, "ファイルが大きすぎます。"},
    {ENOMEM, "メモリが足りません。"},
    {EMFILE, "開いているファイルが多すぎます。"},
    {ENFILE, "開いているファイルが多すぎます。"},
    {EBUSY, "ファイルが使用中です。"},
    {ETXTBSY, "ファイルが使用中です。"},
    {EEXIST, "同じ名前のファイルが既にあります。"},
};

// Reasons the writers word themselves (an exception's text) that stand for an error number.
struct WordedReason {
  const char* words;
  int code;
};
const WordedReason kWorded[] = {
    {"std::bad_alloc", ENOMEM},
};

constexpr const char* kNotRegular = "not a regular file";
constexpr int kLargestErrorNumber = 255;

}  // namespace

std::string ErrorText(int code) {
  for (const ErrorSentence& sentence : kSentences)
    if (sentence.code == code) return Cp932(sentence.text);
  // Anything rarer: the system's own words (in the user's language, so converted for showing).
  return Utf8ToCp932Lossy(std::strerror(code));
}

std::string NotRegularFileText(const std::string& path) {
  struct stat st;
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ErrorText(EISDIR);
  return Cp932("通常のファイルではありません。");
}

bool SplitFileError(const std::string& error, std::string* path, std::string* cp932Reason) {
  const size_t colon = error.rfind(": ");
  if (colon == std::string::npos) return false;
  const std::string where = error.substr(0, colon);
  const std::string words = error.substr(colon + 2);
  std::string reason;
  if (words == kNotRegular) {
    reason = NotRegularFileText(where);
  } else {
    for (const WordedReason& worded : kWorded)
      if (words == worded.words) reason = ErrorText(worded.code);
    // The system's text of an error number, in whatever language the system speaks now.
    for (int code = 1; reason.empty() && code <= kLargestErrorNumber; ++code)
      if (words == std::strerror(code)) reason = ErrorText(code);
  }
  if (reason.empty()) return false;
  if (path) *path = where;
  if (cp932Reason) *cp932Reason = reason;
  return true;
}

}  // namespace kestrin
