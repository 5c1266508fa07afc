// Export of the selected drawings' files into a folder, and mailing them,
// reduced in size when the user asks.
#include "PlanInternal.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "Draft.h"
#include "FileDlgs.h"
#include "IMapi.h"
#include "MessageDlg.h"
#include "PathFunc.h"
#include "XRegKey.h"
#include "imgfile.h"
#include "resource.h"
#include "win/pathmap.h"

namespace {

// A private folder of the user's temporary folder for the files of one
// mail, removed with everything in it when the mail has gone.
class MailWorkFolder {
public:
    // When mkdtemp fails, m_dir stays empty. PathOf then returns an empty path and OnSendMail
    // attaches the stored file unreduced.
    MailWorkFolder()
    {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec) base = "/tmp";
        std::string tmpl = base + "/nxmail-XXXXXX";
        // mkdtemp writes the final name over the XXXXXX, so it needs a writable buffer that ends
        // in a zero byte.
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) m_dir = name.data();
    }
    ~MailWorkFolder()
    {
        if (m_dir.empty()) return;
        std::error_code ec;
        // The overload with an error_code reports file errors through ec instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    // The Windows-style path of a file of the folder; empty without folder.
    CString PathOf(const CString& name) const
    {
        if (m_dir.empty()) return CString();
        return CString(win::ToWindowsPath(m_dir).c_str()) + "\\" + name;
    }

private:
    std::string m_dir;
};

}  // namespace

// Returns 1 or 0. The attributes are set after a success only, so after a failure DoSaveFile still
// finds the copy's own error in GetLastError.
int CDraftPage::CopyFileSub(const char* source, const char* target, int failIfExists, int resize)
{
    BOOL ok;
    if (resize) {
        char dst[MAX_PATH] = {0};
        lstrcpyn(dst, target, MAX_PATH);
        ok = ResizeCopy(source, dst, failIfExists);
        if (ok) ::SetFileAttributes(dst, FILE_ATTRIBUTE_NORMAL);
    } else {
        ok = ::CopyFile(source, target, failIfExists);
        // CopyFile carries the source's attributes over. A read-only stored file would otherwise
        // leave a target that a later export can't overwrite.
        if (ok) ::SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    }
    return ok ? 1 : 0;
}

// Returns 0 to go on, 1 to go on and overwrite from now on without asking, and -1 to stop the
// export. The first try refuses an existing target unless overwriteAll is set, and that refusal is
// what leads to the question.
int CDraftPage::DoSaveFile(const char* target, const char* source, int overwriteAll, int resize)
{
    CWaitCursor wait;
    if (CopyFileSub(source, target, !overwriteAll, resize)) return 0;
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS || overwriteAll) {
        GSysErrorMsgBox(error);
        return -1;
    }
    CDlgFileOverwrite dlg;
    dlg.SetFilePath(target);
    int answer = dlg.DoModal();
    // No skips this file and returns 0, so the caller's loop carries on with the next one.
    if (answer == IDNO) return 0;
    if (answer != IDYES && answer != CDlgFileOverwrite::IDOVERWRITEALL) return -1;
    if (!CopyFileSub(source, target, FALSE, resize)) {
        GSysErrorMsgBox(::GetLastError());
        return -1;
    }
    return answer == IDYES ? 0 : 1;
}

void CDraftPage::OnDraftExp()
{
    char docs[MAX_PATH] = {0};
    GetMyDocumentFolder(docs);
    if (*docs) ::CreateDirectory(docs, NULL);
    const char* chosen = SelectFolder("参考図出力フォルダの選択", docs, 65, this);
    if (!chosen || !*chosen) return;
    CString folder = chosen;
    // The target path is put together by plain concatenation, so the folder must end in a
    // delimiter.
    path::AddPathDelimiter(folder);
    CDWordArray sel;
    GetSelectedItems(sel);
    int overwriteAll = 0;
    for (int i = 0; i < sel.GetSize(); ++i) {
        auto* drawing = static_cast<CDraft*>(ItemRecord((int)sel[i]));
        if (!drawing) continue;
        drawing->Init();
        CString stored = drawing->GetDraFileName(), japanese;
        drawing->GetField("参考図ファイル日本語名", japanese);
        drawing->Exit();
        if (japanese.IsEmpty()) japanese = stored;
        // Only the name part of the stored Japanese name: the file stays in
        // the chosen folder.
        CString target;
        // The extension comes from the stored file, whose bytes are copied unchanged: the name
        // "plan.bmp" with the stored file "0001.jpg" becomes "plan.jpg".
        target.Format("%s%s%s", (LPCTSTR)folder, (LPCTSTR)NameNoExt(japanese), (LPCTSTR)ExtOf(stored));
        int r = DoSaveFile(target, stored, overwriteAll, 0);
        if (r < 0) break;
        // An answer of "overwrite all" holds for the rest of this export and is forgotten with the
        // next one.
        if (r > 0) overwriteAll = 1;
    }
}

void CDraftPage::OnSendMail()
{
    if (IsSetToHotmail()) {
        ::MessageBox(m_hWnd, "Hotmailには対応していません。", AppCaption(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDlgMailSize size(this);
    size.SetHeader("ｻｲｽﾞ変換の確認",
                   "指定された参考図をメール送信します。\n送信される参考図はサイズを変更することができます。\n"
                   "(変換後の参考図はすべてJPEG形式になります)\n",
                   NULL);
    if (size.DoModal() != IDOK) return;
    CIMapi mail;
    if (mail.Error()) return;
    // Declared outside the loop, so the reduced copies still exist when mail.Send() runs. The
    // destructor removes them on return.
    MailWorkFolder work;
    CDWordArray sel;
    GetSelectedItems(sel);
    for (int i = 0; i < sel.GetSize(); ++i) {
        CDBRecord* item = ItemRecord((int)sel[i]);
        // With a photo set, the item is a link and GetDraft hands out a drawing that must be
        // deleted at the end of the pass. Otherwise behind stays NULL and the item itself is the
        // drawing.
        CDraft* behind = m_pPicture && item ? static_cast<CDraftLink*>(item)->GetDraft() : NULL;
        auto* drawing = m_pPicture ? behind : static_cast<CDraft*>(item);
        if (!drawing) continue;
        drawing->Init();
        CString stored = drawing->GetDraFileName(), japanese;
        drawing->GetField("参考図ファイル日本語名", japanese);
        int width = 0, height = 0;
        drawing->GetField("DRA_WIDTH", width);
        drawing->GetField("DRA_HEIGHT", height);
        drawing->Exit();
        CString stem = japanese.IsEmpty() ? NameNoExt(stored) : NameNoExt(japanese);
        CString send = stored, ext = ExtOf(stored);
        if (!size.KeepsSize(width, height)) {
            // The reduced copy goes to a private work folder, never beside
            // the stored files of the shared data folder.
            CString temp = work.PathOf(NameNoExt(stored) + "_tmp" + ext);
            char dst[MAX_PATH] = {0};
            lstrcpyn(dst, temp, MAX_PATH);
            SIZE box = {size.GetWidth(), size.GetHeight()};
            // If there is no work folder or the reduction fails, send and ext keep their first
            // values and the stored file goes out in full size.
            if (!temp.IsEmpty() && ResizeCopy(stored, dst, 0, 100, &box)) {
                send = dst;
                // The extension is read back from the buffer ResizeCopy was given, so the display
                // name agrees with the attached file.
                ext = ExtOf(dst);
            }
        }
        CString display = stem + ext;
        mail.Attach(send, display);
        delete behind;
    }
    mail.Send();
}
