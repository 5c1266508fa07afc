// The option object of a DTD 02 module and its file.
#include "D02Option.h"

#include <afxwin.h>

#include <memory>

#include "KitDoc.h"
#include "NodeOb.h"
#include "WriteXml.h"

// Each key pairs by position with a member in FolderOf, and with "_path" added it is the name of
// the entry in the option file. Renaming a key would lose the value stored under the old name.
const char* const CD02Option::kFolderKeys[] = {"drawings", "spec",   "meet",   "instruct", "assent",
                                               "confer",   "submit", "bring",  "report",   "notice",
                                               "plan",     "drawingf", "othrs", "constreport", "confirm"};
const int CD02Option::kFolderKeyCount = static_cast<int>(sizeof kFolderKeys / sizeof kFolderKeys[0]);

// SetDefaults reads m_module, which is already set when the constructor body runs.
CD02Option::CD02Option(const d02::D02Module& module) : m_module(module) { SetDefaults(); }

CD02Option::~CD02Option() {}

// Returns the member itself, so callers read and write the folder through the pointer. An unknown
// key gives null.
CString* CD02Option::FolderOf(const CString& strKey) {
  // The order must match kFolderKeys: "spec" is at index 1 in both. A key added there needs its
  // member here, or the loop reads past this array.
  CString* const members[] = {&m_strDrawingsPath, &m_strSpecPath,   &m_strMeetPath,   &m_strInstructPath,
                              &m_strAssentPath,   &m_strConferPath, &m_strSubmitPath, &m_strBringPath,
                              &m_strReportPath,   &m_strNoticePath, &m_strPlanPath,   &m_strDrawingfPath,
                              &m_strOthrsPath,    &m_strConstReportPath, &m_strConfirmPath};
  for (int i = 0; i < kFolderKeyCount; ++i)
    if (strKey == kFolderKeys[i]) return members[i];
  // Known only to a module with a facility binder; for the others the key falls through to null.
  if (strKey == "facility" && d02::FindKind(m_module, "facility")) return &m_strFacilityPath;
  if (strKey == "work") return &m_strWorkPath;
  if (strKey == "inspect") return &m_strInspectPath;
  if (strKey == "check") return &m_strCheckPath;
  return nullptr;
}

// A module's own key list ends with a null pointer and is counted up to it; otherwise the common
// list applies.
int CD02Option::FolderKeyCount() const {
  const char* const* keys = m_module.own ? m_module.own->folderKeys : nullptr;
  if (!keys) return kFolderKeyCount;
  int n = 0;
  while (keys[n]) ++n;
  return n;
}

// The index must be below FolderKeyCount, as no range check is made here.
const char* CD02Option::FolderKey(int i) const {
  const char* const* keys = m_module.own ? m_module.own->folderKeys : nullptr;
  return keys ? keys[i] : kFolderKeys[i];
}

void CD02Option::SetDefaults() {
  m_bEnablePath = FALSE;
  m_strAddPath = modkit::DesktopFolder();
  // Clears the folders of the common list, not of the module's own, so a folder the module doesn't
  // use is empty too.
  for (int i = 0; i < kFolderKeyCount; ++i) FolderOf(kFolderKeys[i])->Empty();
  // Cleared directly, because FolderOf gives null for this key in a module without the binder.
  m_strFacilityPath.Empty();
  for (CString* p : {&m_strWorkPath, &m_strInspectPath, &m_strCheckPath}) p->Empty();
  m_bEnableMeet = TRUE;
  for (CString* p : {&m_strMeetMaker, &m_strMeetSubmit, &m_strMeetType, &m_strOthrsType, &m_strDrawsDrawer,
                     &m_strDrawsScale, &m_strDrawfDrawer, &m_strDrawfScale, &m_strFilePagePath})
    p->Empty();
  m_bFileAddPreview = FALSE;
  m_bShowWnd = TRUE;
  m_aryOthrsFileType.RemoveAll();
  m_aryOthrsFileName.RemoveAll();
  // A module with fixed kinds fills both lists from its own arrays. Their entries pair by index,
  // and the null at the end of othrsKinds stops the loop.
  if (FixedOthrsKinds()) {
    for (int i = 0; m_module.own->othrsKinds[i]; ++i) {
      m_aryOthrsFileType.Add(m_module.own->othrsKinds[i]);
      m_aryOthrsFileName.Add(m_module.own->othrsPrefixes[i]);
    }
    return;
  }
  // These types pair by position with the prefixes split below. "OTH|PRG|CHK" gives その他 with OTH,
  // 工事履行報告書 with PRG and 段階確認書 with CHK.
  for (const char* s : {"その他", "工事履行報告書", "段階確認書"}) m_aryOthrsFileType.Add(s);
  CString strPrefixes = m_module.othrsPrefixes;
  int pos = 0;
  // Tokenize sets pos to -1 when no token is left, which ends the loop before an empty name is
  // added.
  for (CString s = strPrefixes.Tokenize("|", pos); pos >= 0; s = strPrefixes.Tokenize("|", pos))
    m_aryOthrsFileName.Add(s);
}

// Writes the members to the option node, so CreateOptionNode must have succeeded first. Keys and
// conditions mirror LoadOption; an entry changed on one side only would no longer be read back.
void CD02Option::Fill() {
  SaveOptionData_BOOL("enable_path", m_bEnablePath);
  SaveOptionData_CString("add_path", m_strAddPath);
  // FolderOf's result is used without a null test, so every key in a module's own list has to be
  // one that FolderOf knows.
  for (int i = 0; i < FolderKeyCount(); ++i)
    SaveOptionData_CString(CString(FolderKey(i)) + "_path", *FolderOf(FolderKey(i)));
  if (d02::FindKind(m_module, "facility")) SaveOptionData_CString("facility_path", m_strFacilityPath);
  SaveOptionData_BOOL("enable_meet", m_bEnableMeet);
  SaveOptionData_CString("meet_maker", m_strMeetMaker);
  // LoadOption reads this key with the same spelling, and saved files contain it, so it has to
  // stay as it is.
  SaveOptionData_CString("meet_submig", m_strMeetSubmit);
  SaveOptionData_CString("meet_type", m_strMeetType);
  SaveOptionData_CString("othrs_type", m_strOthrsType);
  SaveOptionData_CString("draws_drawer", m_strDrawsDrawer);
  SaveOptionData_CString("draws_scale", m_strDrawsScale);
  SaveOptionData_CString("drawf_drawer", m_strDrawfDrawer);
  SaveOptionData_CString("drawf_scale", m_strDrawfScale);
  SaveOptionData_CString("filepage_path", m_strFilePagePath);
  SaveOptionData_BOOL("fileadd_preview", m_bFileAddPreview);
  SaveOptionData_BOOL("show_wnd", m_bShowWnd);
  // Fixed kinds are not written, because SetDefaults takes them from the module each time.
  if (FixedOthrsKinds()) return;
  SaveOptionData_CStringArray("othrsfile_type", m_aryOthrsFileType);
  SaveOptionData_CStringArray("othrsfile_name", m_aryOthrsFileName);
}

// When the file can't be loaded, it returns 0 before any member is touched, so the current values
// stay.
int CD02Option::LoadOption(CString strPath) {
  if (!LoadXmlOption(strPath, m_module.criterion)) return 0;
  LoadOptionData_BOOL("enable_path", m_bEnablePath);
  LoadOptionData_CString("add_path", m_strAddPath);
  for (int i = 0; i < FolderKeyCount(); ++i)
    LoadOptionData_CString(CString(FolderKey(i)) + "_path", *FolderOf(FolderKey(i)));
  if (d02::FindKind(m_module, "facility")) LoadOptionData_CString("facility_path", m_strFacilityPath);
  LoadOptionData_BOOL("enable_meet", m_bEnableMeet);
  LoadOptionData_CString("meet_maker", m_strMeetMaker);
  LoadOptionData_CString("meet_submig", m_strMeetSubmit);
  LoadOptionData_CString("meet_type", m_strMeetType);
  LoadOptionData_CString("othrs_type", m_strOthrsType);
  LoadOptionData_CString("draws_drawer", m_strDrawsDrawer);
  LoadOptionData_CString("draws_scale", m_strDrawsScale);
  LoadOptionData_CString("drawf_drawer", m_strDrawfDrawer);
  LoadOptionData_CString("drawf_scale", m_strDrawfScale);
  LoadOptionData_CString("filepage_path", m_strFilePagePath);
  LoadOptionData_BOOL("fileadd_preview", m_bFileAddPreview);
  LoadOptionData_BOOL("show_wnd", m_bShowWnd);
  // Leaves the lists that SetDefaults made for a module with fixed kinds, whatever the file holds.
  if (!FixedOthrsKinds()) {
    LoadOptionData_CStringArray("othrsfile_type", m_aryOthrsFileType);
    LoadOptionData_CStringArray("othrsfile_name", m_aryOthrsFileName);
  }
  InitOptionNode();
  return 1;
}

// Builds the node, fills it and turns it into text. An empty string means that the node could not
// be created.
CString CD02Option::OptionText() {
  if (!CreateOptionNode(m_module.criterion)) return CString();
  Fill();
  // The text has to be taken before InitOptionNode, while m_pOption still holds what Fill wrote.
  CString s = modkit::OptionFileText(m_pOption);
  InitOptionNode();
  return s;
}

int CD02Option::SaveOption(CString strPath) {
  if (strPath.IsEmpty()) return 0;
  return modkit::SaveOptionFile(strPath, OptionText());
}

namespace d02 {

// One shared option object per module, made with its defaults on first use and kept until the
// program ends. Nothing is loaded here; that takes a call of LoadOption.
CD02Option& Options(const D02Module& module) {
  static std::unique_ptr<CD02Option> s_options[kModuleCount];
  // The slot is the row's distance from the first row, so the third row gives 2. This needs a
  // reference into the module table itself; a copy of a row would not do.
  int i = static_cast<int>(&module - &Module(static_cast<ModuleIndex>(0)));
  if (i < 0 || i >= kModuleCount) i = 0;
  if (!s_options[i]) s_options[i].reset(new CD02Option(module));
  return *s_options[i];
}

// Open documents are counted by the address of the module's row, so both calls must be given the
// same table row.
int OpenDocuments(const D02Module& module) { return modkit::OpenDocuments(&module); }
void CountDocument(const D02Module& module, int nDelta) { modkit::CountOpenDocument(&module, nDelta); }

}  // namespace d02
