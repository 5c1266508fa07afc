// The option object of a module of the 2004-2005 family and its file.
#include "D03Option.h"

#include <afxwin.h>

#include <memory>
#include <string>

#include "KitDoc.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

enum Kind { kFlag, kText, kList };

// One option: its key in the file and a pointer to the member holding it. Only the pointer that
// kind names is set; the other two are null, so check kind before using one.
struct KeyRow {
  const char* key;
  Kind kind;
  BOOL CD03Option::*flag;
  CString CD03Option::*text;
  CStringArray CD03Option::*list;
};

#define OPT_FLAG(k, m) {k, kFlag, &CD03Option::m, nullptr, nullptr}
#define OPT_TEXT(k, m) {k, kText, nullptr, &CD03Option::m, nullptr}
#define OPT_LIST(k, m) {k, kList, nullptr, nullptr, &CD03Option::m}

// Defaults, loading and saving all walk this table, so a new text or list option needs just a row
// here. A new flag also needs its default in SetDefaults(), whose loop skips flags.
const KeyRow kRows[] = {
    OPT_FLAG("enable_path", m_bEnablePath),
    OPT_TEXT("add_path", m_strAddPath),
    OPT_TEXT("drawings_path", m_strDrawingsPath),
    OPT_TEXT("spec_path", m_strSpecPath),
    OPT_TEXT("meet_path", m_strMeetPath),
    OPT_TEXT("instruct_path", m_strInstructPath),
    OPT_TEXT("assent_path", m_strAssentPath),
    OPT_TEXT("confer_path", m_strConferPath),
    OPT_TEXT("submit_path", m_strSubmitPath),
    OPT_TEXT("bring_path", m_strBringPath),
    OPT_TEXT("report_path", m_strReportPath),
    OPT_TEXT("notice_path", m_strNoticePath),
    OPT_TEXT("plan_path", m_strPlanPath),
    OPT_TEXT("drawingf_path", m_strDrawingfPath),
    OPT_TEXT("othrs_path", m_strOthrsPath),
    OPT_TEXT("constreport_path", m_strConstReportPath),
    OPT_TEXT("confirm_path", m_strConfirmPath),
    OPT_TEXT("facility_path", m_strFacilityPath),
    OPT_FLAG("enable_meet", m_bEnableMeet),
    OPT_TEXT("meet_maker", m_strMeetMaker),
    OPT_TEXT("meet_submig", m_strMeetSubmit),
    OPT_TEXT("meet_type", m_strMeetType),
    OPT_TEXT("othrs_type", m_strOthrsType),
    OPT_TEXT("draws_drawer", m_strDrawsDrawer),
    OPT_TEXT("draws_scale", m_strDrawsScale),
    OPT_TEXT("drawf_drawer", m_strDrawfDrawer),
    OPT_TEXT("drawf_scale", m_strDrawfScale),
    OPT_TEXT("filepage_path", m_strFilePagePath),
    OPT_FLAG("fileadd_preview", m_bFileAddPreview),
    OPT_FLAG("show_wnd", m_bShowWnd),
    OPT_LIST("othrsfile_type", m_aryOthrsFileType),
    OPT_LIST("othrsfile_name", m_aryOthrsFileName),
    OPT_LIST("othrsfolder_name", m_aryOthrsFolderName),
    OPT_TEXT("draws_conkindnum", m_strDrawsConKindNum),
    OPT_TEXT("draws_conkind", m_strDrawsConKind),
    OPT_TEXT("drawf_conkindnum", m_strDrawfConKindNum),
    OPT_TEXT("drawf_conkind", m_strDrawfConKind),
};
const int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);
// Index of "facility_path" in kRows, counted from 0. Adding or removing a row above it means
// changing this number too, or the civil modules would skip the wrong option.
const int kFacilityRow = 17;

#undef OPT_FLAG
#undef OPT_TEXT
#undef OPT_LIST

}  // namespace

CD03Option::CD03Option(const d03::D03Module& module) : m_module(module) { SetDefaults(); }

CD03Option::~CD03Option() {}

int CD03Option::KeyCount() const { return m_module.facility ? kRowCount : kRowCount - 1; }

// Numbers the keys without a gap for modules that lack the facility row. There, 16 is still
// "confirm_path", but 17 moves on to row 18, "enable_meet". An index outside the module's keys
// gives null.
const char* CD03Option::Key(int i) const {
  if (!m_module.facility && i >= kFacilityRow) ++i;
  return i >= 0 && i < kRowCount ? kRows[i].key : nullptr;
}

// Texts and lists are emptied first, so calling this again does not add the list defaults below a
// second time.
void CD03Option::SetDefaults() {
  for (const KeyRow& r : kRows) {
    if (r.kind == kText) (this->*r.text).Empty();
    if (r.kind == kList) (this->*r.list).RemoveAll();
  }
  m_bEnablePath = FALSE;
  m_strAddPath = modkit::DesktopFolder();
  m_bEnableMeet = TRUE;
  m_bFileAddPreview = FALSE;
  m_bShowWnd = TRUE;
  // The three lists are filled in step: entry i of the types, file names and folder names belong
  // together, such as "工事履行報告書", "PRG" and "ORG001".
  for (const char* s : {"その他", "工事履行報告書", "段階確認書"}) m_aryOthrsFileType.Add(s);
  for (const char* s : {"OTH", "PRG", "CHK"}) m_aryOthrsFileName.Add(s);
  for (const char* s : {"ORG000", "ORG001", "ORG002"}) m_aryOthrsFolderName.Add(s);
}

// Writes the members into the option node, so CreateOptionNode() must have succeeded before, as
// OptionText() ensures.
void CD03Option::Fill() {
  for (int i = 0; i < kRowCount; ++i) {
    if (i == kFacilityRow && !m_module.facility) continue;
    const KeyRow& r = kRows[i];
    if (r.kind == kFlag) SaveOptionData_BOOL(r.key, this->*r.flag);
    if (r.kind == kText) SaveOptionData_CString(r.key, this->*r.text);
    if (r.kind == kList) SaveOptionData_CStringArray(r.key, this->*r.list);
  }
}

// Returns 0 with the members untouched if the file cannot be loaded for this module's criterion.
int CD03Option::LoadOption(CString strPath) {
  if (!LoadXmlOption(strPath, m_module.criterion)) return 0;
  for (int i = 0; i < kRowCount; ++i) {
    if (i == kFacilityRow && !m_module.facility) continue;
    const KeyRow& r = kRows[i];
    if (r.kind == kFlag) LoadOptionData_BOOL(r.key, this->*r.flag);
    if (r.kind == kText) LoadOptionData_CString(r.key, this->*r.text);
    if (r.kind == kList) LoadOptionData_CStringArray(r.key, this->*r.list);
  }
  // Comes after the loop because the rows are read from the loaded option data.
  InitOptionNode();
  return 1;
}

CString CD03Option::OptionText() {
  if (!CreateOptionNode(m_module.criterion)) return CString();
  Fill();
  // The text has to be taken from m_pOption between Fill() and InitOptionNode().
  CString s = modkit::OptionFileText(m_pOption);
  InitOptionNode();
  return s;
}

int CD03Option::SaveOption(CString strPath) {
  if (strPath.IsEmpty()) return 0;
  return modkit::SaveOptionFile(strPath, OptionText());
}

namespace d03 {

// Each module gets one object, made on first use and kept until the program ends, so references
// and pointers to its members stay valid. Changes made through one caller are seen by the others.
CD03Option& Options(const D03Module& module) {
  static std::unique_ptr<CD03Option> s_options[kModuleCount];
  int i = IndexOf(module);
  if (!s_options[i]) s_options[i].reset(new CD03Option(module));
  return *s_options[i];
}

}  // namespace d03
