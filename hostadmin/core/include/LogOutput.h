// Output of the operation log: the rows of the log table are appended to a
// CSV file and then removed from the table, together with their count.
#pragma once
#include <afx.h>

#include <functional>
#include <string>

#include "ServerTools.h"

class Cdblink;

// "Log" + yyyyMMdd + ".csv" of today, in folder (which ends with a slash
// or is empty).
HOSTADMIN_API CString DefaultLogFileName(const CString& folder);
// Whether a path names a CSV file: a file name with the extension ".csv",
// in any case.
HOSTADMIN_API BOOL IsLogFilePath(const CString& path);
// The message output value as typed ("1,000" is 1000): the value, or 0
// with the message to show.
HOSTADMIN_API long ParseMaxLogCount(const CString& typed, CString& message);

// Results of WriteLogCsv.
enum {
    kLogDone = 1,        // written; the rows written are removed and the count set
    kLogNothing = 2,     // the count is 0: nothing written (message)
    kLogStopped = 0,     // no count row, the rows or the count update failed: nothing said
    kLogBadPath = -1,    // not a CSV file name (message)
    kLogNotOpened = -2,  // the file cannot be opened (message)
    kLogNotWritten = -3, // a line could not be written; the table keeps its rows (message)
};

// Appends the log to the file through an open administrator connection:
// a header line, then one line per row, each field in double quotes with
// its quotes doubled; then the count is set and the rows written removed
// (rows logged meanwhile stay, and stay counted). range gets the count
// before the file is opened; progress is called after each row.
HOSTADMIN_API int WriteLogCsv(Cdblink& link, const CString& path, CString& message,
                              const std::function<void(int)>& progress = nullptr,
                              const std::function<void(long)>& range = nullptr);
