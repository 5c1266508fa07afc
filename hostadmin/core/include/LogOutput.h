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

// Appends the log to the file through an open administrator connection:
// a header line, then one line per row, each field in double quotes with
// its quotes doubled. Only the rows written are removed from the table,
// and the count goes down by as many. 1 done, 2 nothing to write, -1
// failed (message says why; the table keeps its rows). progress is called
// after each row.
HOSTADMIN_API int WriteLogCsv(Cdblink& link, const CString& path, CString& message,
                              const std::function<void(int)>& progress = nullptr);
