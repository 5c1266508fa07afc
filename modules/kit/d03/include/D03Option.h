// The option object of a module of the 2004-2005 family: one per module in
// the process, shared by its documents, frames, pages and naming.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D03Module.h"
#include "Option.h"

class CD03Option : public COption {
 public:
  explicit CD03Option(const d03::D03Module& module);
  ~CD03Option() override;

  // Reads the option file; a file of another standard, a missing or an
  // unreadable one leaves every member as it is. 1 when read.
  int LoadOption(CString strPath);
  // Writes every key to the file (a new file renamed over the old one); a
  // file that already holds these values is left untouched. 1 when the file
  // holds the values afterwards.
  int SaveOption(CString strPath);
  // The file's text for the current values (Shift_JIS).
  CString OptionText();
  void SetDefaults();

  const d03::D03Module& Module() const { return m_module; }

  // The keys in the order the file stores them (facility_path only for a
  // module with the facility documents).
  int KeyCount() const;
  const char* Key(int i) const;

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
  CString m_strDrawingfPath;
  CString m_strOthrsPath;
  CString m_strConstReportPath;
  CString m_strConfirmPath;
  CString m_strFacilityPath;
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
  CString m_strDrawsConKindNum;
  CString m_strDrawsConKind;
  CString m_strDrawfConKindNum;
  CString m_strDrawfConKind;

 private:
  void Fill();
  const d03::D03Module& m_module;
};

namespace d03 {
// The module's option object (made at first use, alive until unload).
CD03Option& Options(const D03Module& module);
}  // namespace d03
