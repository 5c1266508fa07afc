// Files and folders of the file pages: the list of a folder listing's
// entries, and a small modal message box whose buttons the caller names.
#pragma once
#include <afxcoll.h>
#include <afxwin.h>

// The listings, find data and rename of the file pages are CFileIO's
// (picture library); its entries are CFileInfo objects.
#include <imgfile.h>

// A list of folder entries (CFileInfo). The destructor does not delete them:
// users call RemoveAll(1) before the list goes.
class CFolderEntryList : public CObList {
 public:
  CFolderEntryList() : CObList(10) {}
  void AddTail(CFileInfo* p) {
    if (p) CObList::AddTail(p);
  }
  CFileInfo* GetObjectA(int index) const;
  int GetSize() const { return (int)GetCount(); }
  void RemoveAt(POSITION pos, int del);
  void RemoveAt(int index, int del);
  void RemoveAll(int del);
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
