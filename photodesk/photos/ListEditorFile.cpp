#include "ListEditorFile.h"

#include <afxwin.h>

#include <SiteFields.h>
#include <shell/shell.h>
#include <win/crt.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const kLinePrefix = "//**";
const char* const kLevelFields[LISTEDITOR_COLUMNS] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2"};

// The editor reads Shift-JIS text with CR LF line ends, whatever the
// platform's text mode would write.
bool PutLine(FILE* file, const char* text)
{
    size_t len = strlen(text);
    return fwrite(text, 1, len, file) == len && fwrite("\r\n", 1, 2, file) == 2;
}

bool PutHead(FILE* file, int number, const char* text)
{
    CString line;
    line.Format("%s%d %s", kLinePrefix, number, text ? text : "");
    return PutLine(file, line);
}

}  // namespace

FILE* CListEditorFile::Open(const char* path)
{
    if (!path || !*path) return nullptr;
    return win_fopen(path, "wb");
}

void CListEditorFile::Close(FILE* file)
{
    if (file) fclose(file);
}

void CListEditorFile::GetListEditorColumns(LISTEDITORCOLUMNS* columns)
{
    if (!columns) return;
    // The titles must outlive the record the caller keeps.
    static CString titles[LISTEDITOR_COLUMNS];
    memset(columns, 0, sizeof *columns);
    columns->code = "S-JIS";
    for (int i = 0; i < LISTEDITOR_COLUMNS; ++i) {
        titles[i] = kLevelFields[i];
        int at = sitefields::fldPicture.FindIndex(kLevelFields[i]);
        if (at >= 0 && at < sitefields::fldPicture.GetSize() && !sitefields::fldPicture.GetAt(at).View().IsEmpty())
            titles[i] = sitefields::fldPicture.GetAt(at).View();
        columns->titles[i] = titles[i];
    }
}

int CListEditorFile::WriteListEditorFile(FILE* file, LISTEDITORCOLUMNS* columns)
{
    if (!file || !columns) return 0;
    if (!PutHead(file, 0, columns->code)) return 0;
    for (int i = 0; i < LISTEDITOR_COLUMNS; ++i) {
        LISTEDITORCOLUMN& column = columns->columns[i];
        if (column.count < 0) column.count = 0;
        if (column.count > LISTEDITOR_VALUES) column.count = LISTEDITOR_VALUES;
        if (!PutHead(file, i + 1, columns->titles[i])) return 0;
        for (int v = 0; v < column.count; ++v)
            if (!PutLine(file, column.values[v] ? column.values[v] : "")) return 0;
    }
    return fflush(file) == 0 ? 1 : 0;
}

int CListEditorFile::RunListEditor(const char* path)
{
    // The file, its folder or the desktop's opener missing is what a file
    // type without an association answers; an opener that cannot be started
    // is the other failures'.
    switch (shell::OpenDocumentFor(path)) {
    case shell::OpenResult::Opened:
        return 1;
    case shell::OpenResult::NotFound:
        AfxMessageBox("リストエディタが見つかりません。", MB_OK | MB_ICONWARNING);
        return 0;
    case shell::OpenResult::NotStarted:
        break;
    }
    AfxMessageBox("リストエディタが実行できません。", MB_OK | MB_ICONWARNING);
    return 0;
}

int WriteListEditorLevels(const char* path, const CStringArray* levels)
{
    enum { kMaxBytes = 32 };
    LISTEDITORCOLUMNS columns;
    CListEditorFile::GetListEditorColumns(&columns);
    CString longNames;
    for (int i = 0; i < LISTEDITOR_COLUMNS && levels; ++i) {
        const CStringArray& names = levels[i];
        int count = (int)std::min<INT_PTR>(names.GetSize(), LISTEDITOR_VALUES);
        for (int v = 0; v < count; ++v) {
            columns.columns[i].values[v] = names[v];
            if (names[v].GetLength() > kMaxBytes) longNames += "『" + names[v] + "』\n";
        }
        columns.columns[i].count = count;
    }
    if (!longNames.IsEmpty()) {
        CString text;
        text.Format("以下の項目が最大文字数%d（全角%d）文字を超えました。超えた文字は切り捨てられます。\n", kMaxBytes,
                    kMaxBytes / 2);
        AfxMessageBox(text + longNames, MB_OK);
    }
    FILE* file = CListEditorFile::Open(path);
    int written = CListEditorFile::WriteListEditorFile(file, &columns);
    CListEditorFile::Close(file);
    if (written) CListEditorFile::RunListEditor(path);
    return written;
}
