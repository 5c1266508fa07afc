/*
 * Writes the log table to a CSV file and then removes the rows it wrote; small helpers check the
 * file name and the row limit a user typed. The order in WriteLogCsv matters: the file must be on
 * disk before the counter in dbpath is changed, and that before rows are deleted. The highest [NO]
 * written is the border that both statements share.
 */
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

// The folder is joined as it stands, so it must bring its own trailing separator.
CString DefaultLogFileName(const CString& folder) { return folder + "Log" + Today("%Y%m%d") + ".csv"; }

BOOL IsLogFilePath(const CString& path)
{
    // Accepts both kinds of separator. With neither present the result is -1 and the whole text is
    // taken as the name.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(slash + 1);
    // More than four characters, so a bare ".csv" is refused, while "a.CSV" passes.
    return name.GetLength() > 4 && name.Right(4).CompareNoCase(".csv") == 0;
}

long ParseMaxLogCount(const CString& typed, CString& message)
{
    if (typed.IsEmpty()) {
        message = "メッセージ出力値が入力されていません。";
        return 0;
    }
    CString text = typed;
    // Thousands separators are allowed: "65,000" is read as 65000. Text without a leading number
    // reads as 0 and gets the range message. A return of 0 means refused.
    text.Remove(',');
    long value = atol(text);
    if (value < 1 || value > 65000) {
        message = "メッセージ出力値の範囲は 1～65,000です。";
        return 0;
    }
    return value;
}

int WriteLogCsv(Cdblink& link, const CString& path, CString& message, const std::function<void(int)>& progress,
                const std::function<void(long)>& range)
{
    if (!IsLogFilePath(path)) {
        message = "出力ログファイル名が不正です。";
        return kLogBadPath;
    }
    // Database failures return kLogStopped and leave message as it was.
    if (link.SelectSQL("SELECT LogCnt FROM dbpath") != 0 || link.NextRec() != 0) return kLogStopped;
    long count = atol(link.GetValue(1));
    if (count == 0) {
        message = "出力するログはありません。";
        return kLogNothing;
    }
    // The total comes from the stored counter, not from the rows read below, so it and the last
    // progress value may differ.
    if (range) range(count);
    // Appends: an existing file keeps its content, and the heading line is written again after it.
    FILE* f = fopen(dbms::ToUtf8((LPCTSTR)path).c_str(), "ab");
    if (!f) {
        message = "ログファイルをオープンできませんでした。";
        return kLogNotOpened;
    }
    if (link.SelectSQL("SELECT [NO], USER_NAME, COMMAND, [DATE] FROM LOGTABLE ORDER BY [NO]") != 0) {
        fclose(f);
        return kLogStopped;
    }
    auto put = [f](const CString& line) { return fwrite((LPCTSTR)line, 1, line.GetLength(), f) == (size_t)line.GetLength(); };
    bool ok = put("\"ユーザー名\",\"コマンド\",\"日時\"\n");
    long lastNo = 0;
    int rows = 0;
    while (ok && link.NextRec() == 0) {
        lastNo = std::max(lastNo, atol(link.GetValue(1)));
        // Quotes inside a field are doubled, so that the file reads back
        // as the fields it was written from.
        ok = put(CsvField(link.GetValue(2)) + "," + CsvField(link.GetValue(3)) + "," + CsvField(link.GetValue(4)) + "\n");
        if (ok && progress) progress(++rows);
    }
    // The flush and sync stand before ok so that they run even after a failed write; together they
    // put the rows on disk before the table loses them.
    ok = fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        message = "ログファイルを出力できませんでした。";
        return kLogNotWritten;
    }
    // The count first: when it cannot be set the table keeps its rows. Rows
    // that other programs log meanwhile have larger numbers: they are
    // neither written nor removed, and stay counted.
    if (link.ExecSQL("UPDATE dbpath SET LogCnt = (SELECT COUNT(*) FROM LOGTABLE WHERE [NO] > ?), RefDate = ?",
                     {dbms::Param(lastNo), dbms::Param((LPCTSTR)Today("%Y/%m/%d"))}) != 0)
        return kLogStopped;
    link.ExecSQL("DELETE FROM LOGTABLE WHERE [NO] <= ?", {dbms::Param(lastNo)});
    return kLogDone;
}
