// The option object of a mechanical-works module: one per module in the
// process, shared by its documents, its frames, its pages and its naming.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "MechModule.h"
#include "Option.h"

class CMechOption : public COption {
 public:
  explicit CMechOption(const mech::MechModule& module);
  ~CMechOption() override;

  // Reads the option file; a file of another standard, a missing or an
  // unreadable one leaves every member as it is. 1 when read.
  int LoadOption(CString strPath);
  // Writes every key to the file (a new file renamed over the old one);
  // a file that already holds these values is left untouched. 1 when the
  // file holds the values afterwards.
  int SaveOption(CString strPath);
  // The file's text for the current values (Shift_JIS).
  CString OptionText();
  // Every member back to its default.
  void SetDefaults();

  const mech::MechModule& Module() const { return m_module; }

  BOOL m_bEnablePath;
  CString m_strAddPath;
  CString m_strDrawingsPath;
  CString m_strSpecPath;
  CString m_strMeetPath;
  CString m_strInstructPath;
  CString m_strAssentPath;
  CString m_strConferPath;
  CString m_strSubmitPath;
  CString m_strBringPath;
  CString m_strReportPath;
  CString m_strNoticePath;
  CString m_strPlanPath;
  CString m_strBSpcPath, m_strBCheckPath, m_strBInstPath, m_strBDevicePath, m_strBExamPath, m_strBManualPath;
  CString m_strDLdrPath, m_strDSpcPath, m_strDCheckPath, m_strDDrawfPath, m_strDDevicePath, m_strDExamPath,
      m_strDManualPath;
  CString m_strOthrsPath;
  CString m_strConstReportPath;
  CString m_strConfirmPath;
  CString m_strOthrsOthrPath;
  BOOL m_bEnableMeet;
  CString m_strMeetMaker;
  CString m_strMeetSubmit;
  CString m_strMeetType;
  CString m_strOthrsType;
  CString m_strDrawsDrawer;
  CString m_strDrawsScale;
  CString m_strDrawfDrawer;
  CString m_strDrawfScale;
  CString m_strFilePagePath;
  BOOL m_bFileAddPreview;
  BOOL m_bShowWnd;
  CStringArray m_aryOthrsFileType;
  CStringArray m_aryOthrsFileName;
  CStringArray m_aryOthrsFolderName;

  // The stored start folder of a binder (the meeting and other-document
  // kinds pick theirs by type); empty for an unknown data name.
  CString* FolderOf(const CString& strDataName, const CString& strType = CString());

  // The keys in the order the file stores them.
  static const char* const kKeys[];
  static const int kKeyCount;

 private:
  void Fill();
  const mech::MechModule& m_module;
};

namespace mech {
// The module's option object (made at first use, alive until unload).
CMechOption& Options(const MechModule& module);
}  // namespace mech
