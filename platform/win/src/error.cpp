// Last error, errno mapping and system message texts.
#include "internal.h"
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// One value per thread, so a failure in one thread does not disturb the code another is about to
// read.
thread_local DWORD t_lastError = 0;

struct Msg { DWORD code; const char* text; };
// Searched from the top by code, so the order is only for reading. Texts carry no line break;
// FormatMessage adds it.
const Msg kMessages[] = {
    {0, "この操作を正しく終了しました。"},
    {1, "ファンクションが間違っています。"},
    {2, "指定されたファイルが見つかりません。"},
    {3, "指定されたパスが見つかりません。"},
    {4, "システムはファイルを開くことができません。"},
    {5, "アクセスが拒否されました。"},
    {6, "ハンドルが無効です。"},
    {8, "このコマンドを実行するのに十分な記憶域がありません。"},
    {13, "データが無効です。"},
    {14, "この操作を完了するのに十分な記憶域がありません。"},
    {15, "指定されたドライブが見つかりません。"},
    {17, "別のディスク ドライブにディレクトリを移動できません。"},
    {18, "これ以上ファイルはありません。"},
    {19, "メディアは書き込み禁止になっています。"},
    {21, "デバイスの準備ができていません。"},
    {29, "指定されたデバイスに書き込めません。"},
    {30, "指定されたデバイスから読み取れません。"},
    {31, "システムに接続されたデバイスが機能していません。"},
    {32, "プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
    {33, "プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています。"},
    {38, "ファイルの終わりに到達しました。"},
    {39, "ディスクがいっぱいです。"},
    {50, "要求はサポートされていません。"},
    {53, "ネットワーク パスが見つかりません。"},
    {59, "予期しないネットワーク エラーが発生しました。"},
    {64, "指定されたネットワーク名は利用できません。"},
    {65, "ネットワーク アクセスは拒否されました。"},
    {67, "ネットワーク名が見つかりません。"},
    {80, "ファイルがあります。"},
    {82, "ディレクトリまたはファイルを作成できません。"},
    {86, "指定されたネットワーク パスワードが間違っています。"},
    {87, "パラメーターが間違っています。"},
    {109, "パイプは終了しました。"},
    {110, "システムは指定されたデバイスまたはファイルを開くことができません。"},
    {112, "ディスクに十分な空き領域がありません。"},
    {120, "この関数はこのシステムではサポートされていません。"},
    {122, "システム コールに渡されるデータ領域が小さすぎます。"},
    {123, "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {126, "指定されたモジュールが見つかりません。"},
    {127, "指定されたプロシージャが見つかりません。"},
    {145, "ディレクトリが空ではありません。"},
    {161, "指定されたパスは無効です。"},
    {170, "要求したリソースは使用中です。"},
    {183, "既に存在するファイルを作成することはできません。"},
    {193, "有効なアプリケーションではありません。"},
    {203, "システムは入力された環境オプションを見つけられませんでした。"},
    {206, "ファイル名または拡張子が長すぎます。"},
    {234, "データがさらにあります。"},
    {258, "待ち操作がタイムアウトになりました。"},
    {259, "データはこれ以上ありません。"},
    {267, "ディレクトリ名が無効です。"},
    {288, "呼び出し側が所有していないミューテックスを解放しようとしています。"},
    {298, "セマフォに対するポストが多すぎます。"},
    {995, "スレッドの終了またはアプリケーションの要求によって、I/O 処理は中止されました。"},
    {1009, "構成レジストリ データベースが壊れています。"},
    {1010, "構成レジストリ キーが無効です。"},
    {1011, "構成レジストリ キーを開けませんでした。"},
    {1012, "構成レジストリ キーを読み取れませんでした。"},
    {1013, "構成レジストリ キーを書き込めませんでした。"},
    {1015, "レジストリが壊れています。"},
    {1018, "削除の対象としてマークされているレジストリ キーでは、不正な操作を行おうとしました。"},
    {1020, "既にサブキーまたは値が割り当てられているレジストリ キーにシンボリック リンクを作成することはできません。"},
    {1113, "ターゲットのマルチバイト コード ページにユニコード文字のマッピングが存在しません。"},
    {1168, "要素が見つかりません。"},
    {1223, "この操作はユーザーによって取り消されました。"},
    {1326, "ユーザー名またはパスワードが正しくありません。"},
    {1460, "タイムアウト期間が経過したため、この操作は終了しました。"},
    {1804, "指定されたデータ型は無効です。"},
    {2250, "このネットワーク接続は存在しません。"},
};

// Appends the text with %1..%99 inserts replaced; %n is a line break, %% a
// percent sign, "%1!s!" style format directives are accepted (as strings).
bool ExpandInserts(const char* src, bool ignoreInserts, bool argArray, va_list* args, std::string& out) {
  // Arguments already taken from the va_list, which can only be read forwards. For "%2 %1" the
  // first insert reads two arguments and the second finds its own here. The caller's list is
  // advanced by this.
  std::vector<const char*> argv;
  auto argAt = [&](int n) -> const char* {
    // Here args is really an array of string pointers, with insert n at index n - 1. Its length is
    // unknown, so it must have an entry for each insert the text uses.
    if (argArray) return args ? reinterpret_cast<const char* const*>(args)[n - 1] : nullptr;
    if (!args) return nullptr;
    while ((int)argv.size() < n) argv.push_back(va_arg(*args, const char*));
    return argv[n - 1];
  };
  for (const char* p = src; *p;) {
    // With inserts ignored, percent signs are copied like other characters, so the call cannot
    // fail.
    if (*p != '%' || ignoreInserts) {
      out += *p++;
      continue;
    }
    ++p;
    if (*p >= '1' && *p <= '9') {
      int n = *p++ - '0';
      // At most two digits belong to the number: "%123" is insert 12 followed by a plain "3".
      if (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
      if (*p == '!') {
        const char* e = strchr(p + 1, '!');
        // The directive is skipped unread. Without a closing "!" the mark stays and is copied as
        // text.
        if (e) p = e + 1;
      }
      const char* a = argAt(n);
      // A missing or null argument fails the whole expansion, though out may already hold the text
      // before it.
      if (!a) return false;
      out += a;
    } else if (*p == 'n') {
      out += "\r\n";
      ++p;
    } else if (*p == '0') {
      // "%0" ends the message here; what follows it is dropped.
      break;
    } else if (*p) {
      // Covers "%%" and other escaped characters, which lose their percent sign. A lone percent at
      // the end adds nothing.
      out += *p++;
    }
  }
  return true;
}
}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

namespace win {

// Several errno values share one Windows code, so the mapping cannot be reversed. Only 0 gives
// ERROR_SUCCESS; an unlisted value becomes ERROR_GEN_FAILURE, so a failure is not mistaken for
// success.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // A missing parent folder also yields ENOENT and so reads as file not found; path not found
    // comes only from ENOTDIR.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    case ESPIPE: return ERROR_SEEK;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS: case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case ELOOP: return ERROR_INVALID_NAME;
    case ENODEV: case ENXIO: return ERROR_NOT_READY;
    case EHOSTUNREACH: case ENETUNREACH: case ECONNREFUSED: return ERROR_BAD_NETPATH;
    case ESTALE: return ERROR_NETNAME_DELETED;
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

// Passing 0 resets the last error to ERROR_SUCCESS. The mapped code is returned too, for callers
// that report it directly.
DWORD SetLastErrorFromErrno(int err) {
  DWORD e = ErrorFromErrno(err);
  SetLastError(e);
  return e;
}

// The text is a static literal, not to be freed; null means the table has no entry for the code.
const char* SystemMessageText(DWORD code) {
  for (const Msg& m : kMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

}  // namespace win

// Builds the whole text first, then delivers it to the caller's buffer or a new block. Returns the
// length in bytes without the terminator, or 0 with the last error set on failure. An empty source
// string also gives 0, but leaves the last error alone. dwLanguageId has no effect.
DWORD FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                    DWORD nSize, va_list* Arguments) {
  std::string text;
  const bool ignore = (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  const bool argArray = (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
  // A source string wins when both source flags are set; the system table is then not consulted.
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    if (!lpSource) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (!ExpandInserts(static_cast<const char*>(lpSource), ignore, argArray, Arguments, text)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* t = win::SystemMessageText(dwMessageId);
    if (!t) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
    // The result needs no check, because ignoring inserts rules out failure.
    ExpandInserts(t, true, false, nullptr, text);
    text += "\r\n";
  } else {
    // Message tables of modules are not kept.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // In this mode lpBuffer is the address of a char pointer, cast to LPSTR, that receives the new
    // block.
    if (!lpBuffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // nSize is a minimum here, not a limit: a 5-byte text takes 6 bytes with nSize 0 and 64 with
    // nSize 64. The caller frees the block with LocalFree.
    size_t n = std::max<size_t>(text.size() + 1, nSize);
    char* block = static_cast<char*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, n));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<char**>(lpBuffer) = block;
    return (DWORD)text.size();
  }
  // The terminator must fit as well, so a 5-byte text needs nSize of at least 6. A short buffer is
  // left untouched rather than given a cut text.
  if (!lpBuffer || text.size() + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}
