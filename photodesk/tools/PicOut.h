// Output of photos or of the reference drawings linked to them into a
// folder, under their stored or Japanese names, optionally as standard-size
// JPEG files. One file is written per timer tick so that the dialog keeps
// showing its progress.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <DialogHeader.h>
#include <ShellFolderTree.h>

#include <map>

class CConstruction;

class CDlgPicOut : public CDialog {
 public:
  enum { IDD = 207 };
  explicit CDlgPicOut(CWnd* parent);

  int m_nMode;  // 0 selected photos, 1 searched photos, 2 linked drawings
  CConstruction* m_pCon;
  CDWordArray m_aryIds;
  // Modes 0 and 1: the source and Japanese-name paths of each photo found.
  CStringArray m_arySrc, m_aryJpn;
  // Mode 2: by the drawing's GUID, so a drawing linked twice is written once.
  std::map<CString, CString> m_mapSrc, m_mapJpn;
  // Photos whose file could not be found (their titles).
  CStringArray m_aryMissing;
  CString m_strOutDir;
  int m_bBusy;
  int m_nNext;
  int m_bOverwriteAll;
  int m_nTotal;
  int m_bResize;
  int m_bJpnName;

  static CString s_lastDir;

  void BuildSources();
  // The work of one tick: 1 more to do, 0 all done (IDOK), -1 stopped (IDCANCEL).
  int Step();
  // Copies one file; -1 stop, 0 done or skipped, 1 overwrite the rest too.
  int CopyOne(const CString& dest, const CString& src);
  // Starts writing into the folder (what OK does).
  void Start();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnFolderChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNewFolder();
  DECLARE_MESSAGE_MAP()

  void UpdateOk();
  CString Destination(const CString& nameSource) const;

  CShellFolderTree m_tree;
  CProgressCtrl m_progress;
  CDialogHeader m_header;
};
