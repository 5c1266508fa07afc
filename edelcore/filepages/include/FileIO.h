// Files and folders of the file pages: a rename that asks before it touches
// a read-only entry, the entries of a folder listing, and a small modal
// message box whose buttons the caller names.
#pragma once
#include <afxcoll.h>
#include <afxwin.h>

// One entry of a folder listing.
class CFolderEntry : public CObject {
 public:
  CFolderEntry() : attributes(0) {}
  ~CFolderEntry() override {}
  CString name;      // name and extension, without a folder part
  DWORD attributes;  // file attributes; links carry FILE_ATTRIBUTE_REPARSE_POINT and are never folders
};

// A list of folder entries. The destructor does not delete them: users call
// RemoveAll(1) before the list goes.
class CFolderEntryList : public CObList {
 public:
  CFolderEntryList() : CObList(10) {}
  void AddTail(CFolderEntry* p) {
    if (p) CObList::AddTail(p);
  }
  CFolderEntry* GetObjectA(int index) const;
  int GetSize() const { return (int)GetCount(); }
  void RemoveAt(POSITION pos, int del);
  void RemoveAt(int index, int del);
  void RemoveAll(int del);
};

class CFileIO {
 public:
  CFileIO();
  virtual ~CFileIO();

  // 0 renamed; 1 the user declined the read-only question; 3 failed. With
  // report 1 the question and the error box are shown; otherwise neither,
  // and a read-only entry is renamed without asking. A read-only entry stays
  // read-only under its new name. An existing entry at the new path is
  // never replaced.
  int Rename(CWnd* pOwner, CString strOld, CString strNew, int nReport);
  // 0 go on (the read-only attribute is cleared where it was set); 1
  // declined (No, Esc or the close box); 3 the path was not found.
  int ConfirmReadOnly(CWnd* pOwner, CString strPath, CString strMessage, CString strCaption, int nReport);

  // The entry's find data; 1 when the path exists, else 0. A trailing "\"
  // is ignored. Sizes are 64-bit (nFileSizeHigh, nFileSizeLow).
  static int GetFileInfo(CString strPath, WIN32_FIND_DATA* pData);
  // Appends the folder's entries (mode 1 folders, 2 everything that is not a
  // folder, 3 both; hidden entries included; "." and ".." never) and
  // returns the list's count afterwards.
  static int MakeFileList(CFolderEntryList& list, CString strFolder, int nMode);

  // The find data of the path the read-only question examined last.
  WIN32_FIND_DATA m_data;
};

// A modal message box with buttons named by the caller (template 14039). The
// captions end with a string of the one byte 0xFF. DoModal returns the id of
// the pressed button (base, base + 1, ...), or IDCANCEL for Esc or the close
// box.
class CButtonMessageDlg : public CDialog {
 public:
  CButtonMessageDlg(CWnd* pParent, CString strCaption, CString strMessage, UINT nIconId, const CString* pCaptions,
                    int nDefault, UINT nBaseId);
  ~CButtonMessageDlg() override;

  CStatic m_wndIcon;
  CString m_strMessage;
  // The id of the first button, shared by the class.
  static UINT s_nBaseId;

 protected:
  HCURSOR m_hSavedCursor;
  CPtrList m_buttons;  // CButton*
  CString m_strCaption;
  UINT m_nIconId;
  CStringList m_captions;
  CPtrList m_rects;  // RECT*
  int m_nDefault;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
