// The file and folder dialogs of the document tools: the folder browser
// with overridable events, a small folder chooser, the file dialog with its
// own OK caption, and the properties of one file.
#pragma once
#include <afxdlgs.h>
#include <afxwin.h>
#include <shlobj.h>

class CFolderDialog : public CDialog {
  DECLARE_DYNAMIC(CFolderDialog)

 public:
  // flags: BIF_* (the callers pass 0x41). The title is kept by pointer and
  // must outlive DoModal.
  explicit CFolderDialog(const char* pszTitle = nullptr, const char* pszInitial = nullptr, CWnd* pParent = nullptr,
                         UINT nFlags = BIF_RETURNONLYFSDIRS);
  ~CFolderDialog() override {}

  // IDOK with the folder in GetFolderPath; IDCANCEL when the chosen item has
  // no file-system path; -1 when the user cancelled.
  int DoModal() override;
  int SetSelectedFolder(const char* pszPath);
  BROWSEINFO& GetBI() { return m_bi; }
  const BROWSEINFO& GetBI() const { return m_bi; }
  const char* GetFolderPath() const { return m_szFolderPath; }
  const char* GetFolderDisplayName() const { return m_szDisplayName; }
  int GetFolderImageIndex() const { return m_bi.iImage; }

  virtual void OnInitialized();
  virtual int OnValidateFailed(const char* pszTyped);
  virtual void OnSelChanged(ITEMIDLIST* pItem);

 protected:
  // These reach the browser only from within the callbacks above.
  void EnableOK(int bEnable);
  void SetSelection(ITEMIDLIST* pItem);
  void SetSelection(const char* pszPath);
  void SetStatusText(const char* pszText);

  BROWSEINFO m_bi;
  char m_szFolderPath[MAX_PATH];
  char m_szInitial[MAX_PATH];
  char m_szDisplayName[MAX_PATH];
  HWND m_hBrowse;

 private:
  static int CALLBACK BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
};

class CFolderDlg {
 public:
  CFolderDlg();
  explicit CFolderDlg(CWnd* pOwner);
  virtual ~CFolderDlg();
  int SetOnwerWnd(CWnd* pOwner);
  // 0 without an owner or when nothing was chosen; non-zero with the folder,
  // which ends in "\", in GetFolder.
  int DoModal();
  CString* GetFolder() { return m_pFolder; }

 protected:
  CWnd* m_pOwner;
  CString* m_pFolder;
};

class CCustomFileDlg : public CFileDialog {
  DECLARE_DYNAMIC(CCustomFileDlg)

 public:
  CCustomFileDlg(BOOL bOpen, const char* pszDefExt = nullptr, const char* pszFileName = nullptr,
                 DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* pszFilter = nullptr,
                 CWnd* pParent = nullptr);
  int DoModal() override;
  // The OK button's caption; empty keeps the system's.
  CString m_strOkText;

 protected:
  virtual BOOL OnInitDialog();
};

class CFilePropertyDlg : public CDialog {
 public:
  enum { IDD = 25103 };
  CFilePropertyDlg(CWnd* pParent, CString strPath);

 protected:
  CString m_strPath;
  CEdit m_edtName, m_edtSize, m_edtCreated, m_edtWritten;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
};

// "1,234,567 ﾊﾞｲﾄ": the size with thousands separators.
CString FormatFileSizeBytes(ULONGLONG size);
