/*
 * Holds the fixed message texts of the delivery and the small path, resource, version and text
 * helpers its other parts call. The one piece of lasting state is the install folder, which starts
 * as the current directory and is handed out by reference. Text is handled as Shift-JIS bytes, so
 * XmlText and IsPlainName step over double-byte pairs whole. Failure is told by an empty string or
 * false, and showing a message is left to the caller.
 */
#include "PeStrings.h"

#include <windows.h>
#include <rc/resources.h>
#include <win/pathmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "PathFunc.h"
#include "StdFile.h"
#include "StrExt.h"

namespace pe {

const char* const kCaption = "Norvix";
const char* const kMsgRootDrive = "ハードディスクのルートドライブには出力できません。フォルダを作成して出力してください。";
const char* const kMsgReadOnlyMedia = "指定先には書き込みができません。書き込みのできるフォルダを指定してください。";
const char* const kMsgInstallFolder = "Norvixのインストールフォルダを提出先には選択できません。";
const char* const kMsgMemory = "メモリ不足のため処理を中断します。";
const char* const kMsgNoDrawingPath = "参考図タイトル『%s』の参考図は、パスが見つからないため出力されません。";
// The three %s take, in this order, the photo's box path, its title and the name of its original
// file; a caller must pass exactly these three strings.
const char* const kMsgNoShootingDate =
    "下記の写真の撮影年月日が入力されていません。\n撮影年月日を入力してから出力してください。\n\n"
    "写 真 箱 名：\t%s\n写真タイトル：\t%s\n元写真ﾌｧｲﾙ名：\t%s\n\n"
    "ウィザードを閉じて撮影年月日を入力し、もう一度提出データを作成すると、今回の設定のまま始められます。";
const char* const kMsgNoPhotoTitle =
    "下記の写真の写真タイトルが入力されていません。\n写真タイトルを入力してから出力してください。\n\n"
    "写 真 箱 名：\t%s\n元写真ﾌｧｲﾙ名：\t%s\n\n"
    "ウィザードを閉じて写真タイトルを入力し、もう一度提出データを作成すると、今回の設定のまま始められます。";
const char* const kMsgBadName = "コピー先ファイル名『%s』にはファイル名として使えない文字【%s】が含まれています。";
const char* const kMsgNoDtd = "DTDファイル『%s』が見つかりません。Norvixの再インストールを行ってください。";
const char* const kMsgNoXmlText = "『%s』のXMLファイルが作成されていません。完成図書の入力内容を確認してください。";
const char* const kMsgNoViewer = "ビューアのフォルダ『%s』が見つかりません。Norvixの再インストールを行ってください。";
const char* const kBadNameChars = "\\ / : , ; * ? \" < > |";

namespace {
CString LoadDirectory()
{
    char dir[MAX_PATH] = "";
    GetCurrentDirectory(MAX_PATH, dir);
    return dir;
}
CString g_installFolder = LoadDirectory();
}  // namespace

CString& InstallFolder() { return g_installFolder; }


CString Join(const char* folder, const char* name)
{
    char buf[MAX_PATH];
    addpath(buf, folder, name);
    return buf;
}

bool Exists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const char* path)
{
    DWORD a = GetFileAttributes(path);
    // The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set, so a missing
    // path would otherwise pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CString Str(UINT id)
{
    CString s;
    // This library's own table first, then the chain.
    char buf[1024];
    int n = ::LoadString(rc::ThisModule(), id, buf, sizeof buf);
    if (n > 0) return CString(buf, n);
    s.LoadString(id);
    return s;
}

void ReadProgramVersion(CString& productName, CString& fileVersion, CString& comments)
{
    // All three are emptied first, so every early return below leaves blanks and no text of an
    // earlier call.
    productName.Empty();
    fileVersion.Empty();
    comments.Empty();
    CString file = GetHomeDir() + "PhotoDesk.exe";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(file, &handle);
    if (!size) return;
    CByteArray block;
    block.SetSize(size);
    if (!GetFileVersionInfo(file, 0, size, block.GetData())) return;
    WORD* lang = NULL;
    UINT len = 0;
    if (!VerQueryValue(block.GetData(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&lang), &len) || len < 4)
        return;
    auto read = [&](const char* key, CString& out) {
        CString sub;
        // The two words are language and code page, each written as four hex digits: 0x0411 and
        // 0x04B0 with ProductName give \StringFileInfo\041104B0\ProductName.
        sub.Format("\\StringFileInfo\\%04X%04X\\%s", lang[0], lang[1], key);
        char* text = NULL;
        UINT n = 0;
        if (VerQueryValue(block.GetData(), sub, reinterpret_cast<void**>(&text), &n) && text) {
            char buf[128];
            CStrExt::knjcpy(buf, text, sizeof buf - 1);
            out = buf;
        }
    };
    read("ProductName", productName);
    read("FileVersion", fileVersion);
    read("Comments", comments);
}

bool IsWritableFolder(const char* folder)
{
    if (!folder || !*folder) return false;
    CString f = folder;
    path::RemovePathDelimiter(f);
    spPath maker;
    if (maker.LmkDir(f) != 0) return false;
    std::string linux;
    if (!win::ToLinuxPath(f, linux)) return false;
    // Creating a file in a Linux directory needs both write and search permission, so W_OK and
    // X_OK are asked together.
    return access(linux.c_str(), W_OK | X_OK) == 0;
}

CString XmlText(const char* value)
{
    // Most values hold nothing to replace (no double-byte character has
    // these bytes in it).
    bool plain = true;
    for (const unsigned char* p = (const unsigned char*)(value ? value : ""); *p && plain; ++p)
        plain = !(*p == '&' || *p == '<' || *p == '>' || *p == '"' || *p == '\'' || (*p < 0x20 && *p != '\t'));
    if (plain) return value ? value : "";
    CString escaped = XmlYoyaku::XmlYoyaku2Str(value ? value : "");
    CString out;
    const char* p = escaped;
    int n = escaped.GetLength();
    // From here on characters are only copied or dropped, so the result fits in the escaped length
    // plus the terminator.
    char* dst = out.GetBuffer(n + 1);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)p[i];
        // A pair is copied whole, so its second byte is never judged as a character of its own. A
        // lead byte at the very end has no partner and is copied alone.
        if (IsSjisLead(c) && i + 1 < n) {
            dst[k++] = p[i++];
            dst[k++] = p[i];
            continue;
        }
        if (c < 0x20 && c != '\t') continue;
        dst[k++] = (char)c;
    }
    out.ReleaseBuffer(k);
    return out;
}

bool IsPlainName(const char* name)
{
    if (!name || !*name) return false;
    CString s = name;
    if (s == "." || s == "..") return false;
    if (!IsVaidFileName(s)) return false;
    for (const char* p = name; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (IsSjisLead(c) && p[1]) {
            ++p;
            continue;
        }
        if (c < 0x20) return false;
    }
    return true;
}

SIZE ReductionSize(int index)
{
    static const SIZE sizes[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    // An index outside 0 to 4, a negative one included, gives the last size, 1280 by 1024.
    return sizes[index >= 0 && index < 5 ? index : 4];
}

// A stored date as the delivery writes it, YYYY-MM-DD. Dates are kept as
// YYYYMMDD, right-aligned in the column's width (so a date column may hold
// "  20010609"); a value already written with separators keeps its digits.
// Anything else is returned trimmed, as it is.
CString DashedDate(const CString& stored)
{
    // Called for every photo's dates: worked on the bytes, one string made.
    const char* s = stored;
    int begin = 0, end = stored.GetLength();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    const char* t = s + begin;
    const int n = end - begin;
    char digits[8];
    bool eight = false;
    // Both separators must be the same: 2001/06/09 yields the digits 20010609, while 2001-06/09 is
    // returned as it stands.
    if (n == 10 && (t[4] == '-' || t[4] == '/') && t[7] == t[4]) {
        memcpy(digits, t, 4);
        memcpy(digits + 4, t + 5, 2);
        memcpy(digits + 6, t + 8, 2);
        eight = true;
    } else if (n == 8) {
        memcpy(digits, t, 8);
        eight = true;
    }
    for (int i = 0; eight && i < 8; ++i)
        if (digits[i] < '0' || digits[i] > '9') eight = false;
    // Only digits are required, with no calendar test, so 20010609 becomes 2001-06-09 and 00000000
    // becomes 0000-00-00.
    if (eight) {
        const char dashed[10] = {digits[0], digits[1], digits[2], digits[3], '-', digits[4],
                                 digits[5], '-',       digits[6], digits[7]};
        return CString(dashed, 10);
    }
    return CString(t, n);
}

}  // namespace pe
