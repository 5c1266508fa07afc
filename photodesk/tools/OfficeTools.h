// The office's outside tools: the CD label data file for the label program,
// the user's CD writing program and virus checker, and the network users.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <DialogHeader.h>

#include <functional>
#include <vector>

#include "XmlDomFile.h"

class CConstruction;

// The era year of a year text: 昭和 for 1926..1988, 平成 for 1989..2018,
// 令和 from 2019; empty for anything else.
CString EraYear(const char* year);
// The parts of a date stored as "%4d年%02d月%02d日"; false when it is not
// of that form.
bool SplitStoredDate(const CString& date, int& year, int& month, int& day);
CString FormatStoredDate(int year, int month, int day);

// Starts a program by its full path with an argument list (no shell). The
// process handle is returned when wanted (the caller closes it); false with
// the error in GetLastError.
bool StartByPath(const CString& program, const std::vector<CString>& args, HANDLE* process = nullptr);
// Shows the system's text for an error code.
void ShowSystemErrorText(DWORD error, CWnd* owner);

class CDlgCdLabel : public CDialog {
 public:
  enum { IDD = 363 };
  CDlgCdLabel(CConstruction* con, CWnd* parent);

  // The folder of the format files (set before the dialog is shown to use
  // another than the shared one).
  CString m_strFormatDir;
  // After IDOK: the label data file written.
  CString m_strDataPath;
  CStringArray m_aryFiles;
  CString m_strTotalDisk;
  CString m_strFormatName;

  // Fills the format file's elements from the construction, the options
  // and the current date; used by OK.
  static void FillFormat(CXmlDomFile& xml, const std::function<CString(const char*)>& field, const CString& totalDisk,
                         const CTime& now);
  // The key of the construction under "XML/開始番号".
  static CString NumberingKey(CConstruction* con);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

  CConstruction* m_pCon;
  CListBox m_list;
  CDialogHeader m_header;
};

class CDlgCdWriter : public CDialog {
 public:
  enum { IDD = 351 };
  explicit CDlgCdWriter(CWnd* parent);
  CString m_strProgram;
  CString m_strOutDir;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnBrowse();
  afx_msg void OnProgramChanged();
  afx_msg void OnRun();
  DECLARE_MESSAGE_MAP()

  CDialogHeader m_header;
};

class CDlgVirusCheck : public CDialog {
 public:
  enum { IDD = 350 };
  enum { WM_CHECK_ENDED = 1124 };
  explicit CDlgVirusCheck(CWnd* parent);
  ~CDlgVirusCheck() override;

  CString m_strProgram, m_strFolder, m_strName, m_strLast;
  CDateTimeCtrl m_checkDate, m_defDate;
  // Whether a checker is running (the dialog is disabled meanwhile).
  bool IsRunning() const { return m_pWait != nullptr; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnBrowseProgram();
  afx_msg void OnBrowseFolder();
  afx_msg void OnProgramChanged();
  afx_msg LRESULT OnCheckEnded(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  struct Wait;
  Wait* m_pWait;
  CString m_strPendingDate;
  CDialogHeader m_header;
};

// Registers the option sheet, the version dialog and the office tools with
// the document's command table.
void InstallOptionTools();
