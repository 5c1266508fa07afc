// Start-up pieces of the editor that need no window: the command line, the
// single-instance guard, the options and the exit code.
#pragma once
#include <afx.h>
#include <windows.h>

// Reads the raw command line: a path is taken only when the line begins with
// a double quote (up to the next one); the words after it that read "-D" in
// either case set the save-without-asking flag.
void ParseEditorCommandLine(LPCTSTR cmdLine, CString& path, BOOL& saveWithoutAsking);

// Holds the mutex that keeps a second editor from starting.
class CEditorInstance {
 public:
  CEditorInstance() : m_hMutex(nullptr) {}
  ~CEditorInstance() { Release(); }
  // FALSE when another editor holds the name.
  BOOL Acquire(LPCTSTR name = "retouch");
  void Release();
  BOOL IsHeld() const { return m_hMutex != nullptr; }

 private:
  HANDLE m_hMutex;
};

struct EditorOptions {
  int copyQuality = 80;  // JPEG quality of saved images
  int pcdQuality = 0;    // size index 0..3 for Photo CD and FlashPix images
};
// Opens HKEY_CURRENT_USER "Software/Zelk Arden Inc./NorvixPRO OSTREL/MAIN/OPTIONS"
// one component at a time and reads the two DWORD values; missing keys and
// values of other types leave the defaults.
void ReadEditorOptions(EditorOptions& options);
extern const char* const kEditorOptionsPath;

// The process result: 0 nothing saved, 1 the file named at start holds the
// edited image, 2 the edited image is that file's ".jpg" sibling. It follows
// what is on disk: a failed save keeps the result of the last good one.
class CExitCodeTracker {
 public:
  void SetOriginalPath(LPCTSTR path) { m_original = path; }
  // Records a successful save to `savedPath`. Only good saves count: a
  // failed one is written beside the file and leaves the last good save in
  // place, so the code keeps telling the caller where the edit lies; and an
  // image once saved under its ".jpg" name keeps answering 2, since the
  // original file never holds the edit.
  void SavedTo(LPCTSTR savedPath);
  int Code() const { return m_code; }
  // TRUE when saving the image under its ".jpg" name would replace a file
  // this run did not write (a photo of the same name already there); the
  // document then asks, or refuses when it may not ask.
  BOOL RenamedSaveWouldOverwrite() const;

 private:
  CString m_original;
  int m_code = 0;
  BOOL m_wroteSibling = FALSE;
};
