// The runs of the page image and web outputs with the values their dialogs
// gave: folders, the overwrite question, the pictures and pages, the
// closing message and the opening of the result.
#pragma once
#include <afxwin.h>

#include <functional>

class CPageListObject;

// What a run ended with.
enum OutputRunResult { OUTPUT_DONE = 1, OUTPUT_FAILED = 0, OUTPUT_ASK_AGAIN = 2 };

// Called before each page is drawn and with -1 once the pages are done
// (for a progress bar).
using OutputStep = std::function<void(int page)>;

// Page images of pages first..last (1-based) into "<folder><album>.images\".
// OUTPUT_ASK_AGAIN when the folder exists and the user declined to write
// into it (the caller shows its dialog again).
OutputRunResult RunJpegOutput(const CPageListObject& pages, const CString& albumName, const CString& folder,
                              int first, int last, int qualityIndex, int dpi, BOOL openFolder,
                              const OutputStep& step = {});

// The web site of pages first..last (1-based) at path; OUTPUT_ASK_AGAIN
// when the file exists and the user declined to replace it.
OutputRunResult RunWebOutput(const CPageListObject& pages, const CString& path, int first, int last, int qualityIndex,
                             int dpi, BOOL openPage, const OutputStep& step = {});
