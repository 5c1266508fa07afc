#include "LogOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "dblink.h"
#include "dbms/odbc.h"

namespace {

CString Today(const char* format)
{
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, format, &tm);
    return buf;
}

CString CsvField(const CString& text)
{
    CString out = text;
    out.Replace("\"", "\"\"");
    return "\"" + out + "\"";
}

}  // namespace

CString DefaultLogFileName(const CString& folder) { return folder + "Log" + Today("%Y%m%d") + ".csv"; }

BOOL IsLogFilePath(const CString& path)
{
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(slash + 1);
    return name.GetLength() > 4 && name.Right(4).CompareNoCase(".csv") == 0;
}

long ParseMaxLogCount(const CString& typed, CString& message)
{
    if (typed.IsEmpty()) {
        message = "メッセージ出力値が入力されていません。";
        return 0;
    }
    CString text = typed;
    text.Remove(',');
    long value = atol(text);
    if (value < 1 || value > 65000) {
        message = "メッセージ出力値の範囲は 1～65,000です。";
        return 0;
    }
    return value;
}

int WriteLogCsv(Cdblink& link, const CString& path, CString& message, const std::function<void(int)>& progress)
{
    if (!IsLogFilePath(path)) {
        message = "出力ログファイル名が不正です。";
        return -1;
    }
    if (link.SelectSQL("SELECT COUNT(*) FROM LOGTABLE") != 0 || link.NextRec() != 0 ||
        atol(link.GetValue(1)) == 0) {
        message = "出力するログはありません。";
        return 2;
    }
    if (link.SelectSQL("SELECT [NO], USER_NAME, COMMAND, [DATE] FROM LOGTABLE ORDER BY [NO]") != 0) {
        message = "ログファイルを出力できませんでした。";
        return -1;
    }
    FILE* f = fopen(dbms::ToUtf8((LPCTSTR)path).c_str(), "ab");
    if (!f) {
        message = "ログファイルをオープンできませんでした。";
        return -1;
    }
    bool ok = true;
    CString header = "\"ユーザー名\",\"コマンド\",\"日時\"\n";
    ok = fwrite((LPCTSTR)header, 1, header.GetLength(), f) == (size_t)header.GetLength();
    long lastNo = 0;
    int rows = 0;
    while (ok && link.NextRec() == 0) {
        lastNo = std::max(lastNo, atol(link.GetValue(1)));
        CString line = CsvField(link.GetValue(2)) + "," + CsvField(link.GetValue(3)) + "," +
                       CsvField(link.GetValue(4)) + "\n";
        ok = fwrite((LPCTSTR)line, 1, line.GetLength(), f) == (size_t)line.GetLength();
        if (ok && progress) progress(++rows);
    }
    ok = fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        message = "ログファイルを出力できませんでした。";
        return -1;
    }
    // Rows that other programs log meanwhile have larger numbers and stay.
    if (link.ExecSQL("DELETE FROM LOGTABLE WHERE [NO] <= ?", {dbms::Param(lastNo)}) != 0 ||
        link.ExecSQL("UPDATE dbpath SET LogCnt = (SELECT COUNT(*) FROM LOGTABLE), RefDate = ?",
                     {dbms::Param((LPCTSTR)Today("%Y/%m/%d"))}) != 0) {
        message = "ログファイルを出力できませんでした。";
        return -1;
    }
    return 1;
}
