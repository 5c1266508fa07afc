// The option object of a mechanical-works module and its file.
#include "MechOption.h"

#include <afxwin.h>

#include <memory>

#include "KitDoc.h"
#include "NodeOb.h"
#include "WriteXml.h"

// Holds the settings of one module in memory and moves them to and from an XML option file. A new
// object starts from SetDefaults; LoadOption then overwrites the members from a file, and
// SaveOption writes the text that OptionText builds through Fill. The folder settings go through a
// numbered loop over this key table, with FolderOf turning a key into the member behind it, while
// the other settings are named one by one in both directions. Options hands out the shared object
// for a module, so the dialog pages and other callers work on the same values.
const char* const CMechOption::kKeys[] = {
    "enable_path",      "add_path",        "drawings_path",    "spec_path",       "meet_path",
    "instruct_path",    "assent_path",     "confer_path",      "submit_path",     "bring_path",
    "report_path",      "notice_path",     "plan_path",        "b_spc_path",      "b_check_path",
    "b_inst_path",      "b_device_path",   "b_exam_path",      "b_manual_path",   "d_ldr_path",
    "d_spc_path",       "d_check_path",    "d_drawf_path",     "d_device_path",   "d_exam_path",
    "d_manual_path",    "othrs_path",      "constreport_path", "confirm_path",    "othrsothr_path",
    "enable_meet",      "meet_maker",      "meet_submig",      "meet_type",       "othrs_type",
    "draws_drawer",     "draws_scale",     "drawf_drawer",     "drawf_scale",     "filepage_path",
    "fileadd_preview",  "show_wnd",        "othrsfile_type",   "othrsfile_name",  "othrsfolder_name",
};
// Counted from the table, so it follows when a key is added. The loops that handle folders do not:
// they run over the fixed indexes 2 to 29, from drawings_path to othrsothr_path, so a folder key
// added or moved needs those bounds adjusted too.
const int CMechOption::kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

// Gives the members their defaults at once, so the object is usable even when no option file is
// ever loaded.
CMechOption::CMechOption(const mech::MechModule& module) : m_module(module) { SetDefaults(); }

CMechOption::~CMechOption() {}

void CMechOption::SetDefaults() {
  m_bEnablePath = FALSE;
  m_strAddPath = modkit::DesktopFolder();
  // Cuts the five characters of "_path" from the key, so "b_spc_path" becomes "b_spc" and leads to
  // m_strBSpcPath. The result of FolderOf is dereferenced unchecked, here and in Fill and
  // LoadOption, so the keys at 2 to 29 must each have a row in its table.
  for (int i = 2; i < 30; ++i) *FolderOf(CString(kKeys[i]).Left(CString(kKeys[i]).GetLength() - 5)) = CString();
  m_bEnableMeet = TRUE;
  m_strMeetMaker.Empty();
  m_strMeetSubmit.Empty();
  m_strMeetType.Empty();
  m_strOthrsType.Empty();
  m_strDrawsDrawer.Empty();
  m_strDrawsScale.Empty();
  m_strDrawfDrawer.Empty();
  m_strDrawfScale.Empty();
  m_strFilePagePath.Empty();
  m_bFileAddPreview = FALSE;
  m_bShowWnd = TRUE;
  // The lists are emptied first because Add appends; without this a second call would double the
  // entries.
  m_aryOthrsFileType.RemoveAll();
  m_aryOthrsFileName.RemoveAll();
  m_aryOthrsFolderName.RemoveAll();
  // The three lists are filled in the same order, so one index describes one kind of document:
  // index 1 gives 工事履行報告書, PRG and ORG001.
  for (const char* s : {"その他", "工事履行報告書", "段階確認書"}) m_aryOthrsFileType.Add(s);
  for (const char* s : {"ETC", "PRG", "CHK"}) m_aryOthrsFileName.Add(s);
  for (const char* s : {"ORG000", "ORG001", "ORG002"}) m_aryOthrsFolderName.Add(s);
}

// The folder members by their key without "_path". The meeting types and the
// other-document kinds have keys of their own.
CString* CMechOption::FolderOf(const CString& strDataName, const CString& strType) {
  // Holds a pointer to member instead of an address, so one static table serves the objects of
  // different modules and is applied to this object at the lookup.
  struct Row {
    const char* key;
    CString CMechOption::*member;
  };
  static const Row kRows[] = {
      {"drawings", &CMechOption::m_strDrawingsPath},   {"spec", &CMechOption::m_strSpecPath},
      {"meet", &CMechOption::m_strMeetPath},           {"instruct", &CMechOption::m_strInstructPath},
      {"assent", &CMechOption::m_strAssentPath},       {"confer", &CMechOption::m_strConferPath},
      {"submit", &CMechOption::m_strSubmitPath},       {"bring", &CMechOption::m_strBringPath},
      {"report", &CMechOption::m_strReportPath},       {"notice", &CMechOption::m_strNoticePath},
      {"plan", &CMechOption::m_strPlanPath},           {"b_spc", &CMechOption::m_strBSpcPath},
      {"b_check", &CMechOption::m_strBCheckPath},      {"b_inst", &CMechOption::m_strBInstPath},
      {"b_device", &CMechOption::m_strBDevicePath},    {"b_exam", &CMechOption::m_strBExamPath},
      {"b_manual", &CMechOption::m_strBManualPath},    {"d_ldr", &CMechOption::m_strDLdrPath},
      {"d_spc", &CMechOption::m_strDSpcPath},          {"d_check", &CMechOption::m_strDCheckPath},
      {"d_drawf", &CMechOption::m_strDDrawfPath},      {"d_device", &CMechOption::m_strDDevicePath},
      {"d_exam", &CMechOption::m_strDExamPath},        {"d_manual", &CMechOption::m_strDManualPath},
      {"othrs", &CMechOption::m_strOthrsPath},         {"constreport", &CMechOption::m_strConstReportPath},
      {"confirm", &CMechOption::m_strConfirmPath},     {"othrsothr", &CMechOption::m_strOthrsOthrPath},
  };
  // A type narrows the key for "meet" and "othrs" and is ignored for other names. For example
  // "meet" with "承諾" becomes "assent" and returns m_strAssentPath. An unknown type leaves the key
  // as it was, which gives the general folder of that kind.
  CString strKey = strDataName;
  if (strDataName == "meet" && !strType.IsEmpty()) {
    static const char* const kMeetTypes[][2] = {{"指示", "instruct"}, {"承諾", "assent"}, {"協議", "confer"},
                                                {"提出", "submit"},   {"提示", "bring"},  {"報告", "report"},
                                                {"通知", "notice"}};
    for (const auto& t : kMeetTypes)
      if (strType == t[0]) strKey = t[1];
  } else if (strDataName == "othrs" && !strType.IsEmpty()) {
    if (strType == "工事履行報告書") strKey = "constreport";
    else if (strType == "段階確認書") strKey = "confirm";
    else if (strType == "その他") strKey = "othrsothr";
  }
  for (const Row& r : kRows)
    if (strKey == r.key) return &(this->*r.member);
  // Null means the name has no row. Otherwise the caller gets a pointer into this object and can
  // read or change the setting through it, for as long as the object lives.
  return nullptr;
}

// Writes the members into the option node, so CreateOptionNode must have succeeded before, as
// OptionText ensures. The key texts are the link to LoadOption: a key changed on one side must
// change on the other, or the saved value is not found again.
void CMechOption::Fill() {
  SaveOptionData_BOOL(kKeys[0], m_bEnablePath);
  SaveOptionData_CString(kKeys[1], m_strAddPath);
  for (int i = 2; i < 30; ++i) {
    CString strKey = kKeys[i];
    SaveOptionData_CString(strKey, *FolderOf(strKey.Left(strKey.GetLength() - 5)));
  }
  SaveOptionData_BOOL("enable_meet", m_bEnableMeet);
  SaveOptionData_CString("meet_maker", m_strMeetMaker);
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
  SaveOptionData_CStringArray("othrsfile_type", m_aryOthrsFileType);
  SaveOptionData_CStringArray("othrsfile_name", m_aryOthrsFileName);
  SaveOptionData_CStringArray("othrsfolder_name", m_aryOthrsFolderName);
}

// Returns 0 when the file cannot be loaded, before a member has been assigned, so the earlier
// values or the defaults stay in force. Returns 1 once the members are read.
int CMechOption::LoadOption(CString strPath) {
  if (!LoadXmlOption(strPath, m_module.criterion)) return 0;
  LoadOptionData_BOOL(kKeys[0], m_bEnablePath);
  LoadOptionData_CString(kKeys[1], m_strAddPath);
  for (int i = 2; i < 30; ++i) {
    CString strKey = kKeys[i];
    LoadOptionData_CString(strKey, *FolderOf(strKey.Left(strKey.GetLength() - 5)));
  }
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
  LoadOptionData_CStringArray("othrsfile_type", m_aryOthrsFileType);
  LoadOptionData_CStringArray("othrsfile_name", m_aryOthrsFileName);
  LoadOptionData_CStringArray("othrsfolder_name", m_aryOthrsFolderName);
  InitOptionNode();
  return 1;
}

// The order matters: the node is created, filled, turned into text, and reset after the text has
// been taken. An empty string means the node could not be created.
CString CMechOption::OptionText() {
  if (!CreateOptionNode(m_module.criterion)) return CString();
  Fill();
  CString s = modkit::OptionFileText(m_pOption);
  InitOptionNode();
  return s;
}

// An empty path gives 0 before any node is built; otherwise the result is that of SaveOptionFile.
int CMechOption::SaveOption(CString strPath) {
  if (strPath.IsEmpty()) return 0;
  return modkit::SaveOptionFile(strPath, OptionText());
}

namespace mech {

// Creates the object at the first request and keeps it until the program ends, so references and
// member pointers taken from it stay valid between dialogs.
CMechOption& Options(const MechModule& module) {
  static std::unique_ptr<CMechOption> s_options[kModuleCount];
  // The module is recognised by its address, not its content. Callers must pass the reference that
  // Module returns; a copy of the agricultural record would get slot 0, the slot of the other
  // modules.
  int i = &module == &Module(kAgrinMekan17) ? 1 : 0;
  if (!s_options[i]) s_options[i].reset(new CMechOption(module));
  return *s_options[i];
}

}  // namespace mech
