// The option object of a DTD 02 module: one per module in the process,
// shared by its documents, frames, pages and naming.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D02Module.h"
#include "Option.h"

class CD02Option : public COption {
 public:
  explicit CD02Option(const d02::D02Module& module);
  ~CD02Option() override;

  // Reads the option file; a file of another standard, a missing or an
  // unreadable one leaves every member as it is. 1 when read.
  int LoadOption(CString strPath);
  // Writes every key (a new file renamed over the old one); a file that
  // already holds these values is left untouched. 1 when the file holds
  // the values afterwards.
  int SaveOption(CString strPath);
  // The file's text for the current values (Shift_JIS).
  CString OptionText();
  void SetDefaults();

  const d02::D02Module& Module() const { return m_module; }

  // The start folder of the add-file dialog for a kind (meeting and
  // other-document types have their own); null for an unknown key.
  CString* FolderOf(const CString& strKey);

  BOOL m_bEnablePath;
  CString m_strAddPath;
  CString m_strDrawingsPath, m_strSpecPath, m_strMeetPath, m_strInstructPath, m_strAssentPath, m_strConferPath,
      m_strSubmitPath, m_strBringPath, m_strReportPath, m_strNoticePath, m_strPlanPath, m_strDrawingfPath,
      m_strOthrsPath, m_strConstReportPath, m_strConfirmPath;
  // facility_path, after confirm_path, of a module with facility documents.
  CString m_strFacilityPath;
  // Folder keys of a module whose other documents have kinds of their own.
  CString m_strWorkPath, m_strInspectPath, m_strCheckPath;
  BOOL m_bEnableMeet;
  CString m_strMeetMaker, m_strMeetSubmit, m_strMeetType, m_strOthrsType, m_strDrawsDrawer, m_strDrawsScale,
      m_strDrawfDrawer, m_strDrawfScale;
  CString m_strFilePagePath;
  BOOL m_bFileAddPreview;
  BOOL m_bShowWnd;
  CStringArray m_aryOthrsFileType;
  CStringArray m_aryOthrsFileName;

  // The family's folder keys (without "_path") in file order.
  static const char* const kFolderKeys[];
  static const int kFolderKeyCount;
  // The module's folder keys in file order.
  int FolderKeyCount() const;
  const char* FolderKey(int i) const;
  // Whether the other-document kinds are built in (never read from or
  // written to the option file).
  bool FixedOthrsKinds() const { return m_module.own && m_module.own->othrsKinds; }

 private:
  void Fill();
  const d02::D02Module& m_module;
};

namespace d02 {
// The module's option object (made at first use, alive until unload).
CD02Option& Options(const D02Module& module);
// Documents of the module open in the process right now.
int OpenDocuments(const D02Module& module);
void CountDocument(const D02Module& module, int nDelta);
}  // namespace d02
