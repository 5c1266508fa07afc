// Loading a delivery set: the chosen PHOTO.XML is checked, the item
// definitions of every section are read from the DTDs, the format kind is
// taken from the index DTD beside the folder, and the index XML, PHOTO.XML
// and AQUOR_K.XML are parsed into the model.
#include <afxwin.h>
#include <windows.h>

#include <PathFunc.h>
#include <StrExt.h>

#include <cstring>

#include "DeliveryData.h"
#include "XmlSaxReader.h"
#include "resource.h"

namespace {

// Probed from top to bottom, and the first file that opens sets the format kind, so row order is
// priority: with both INDE_C02.DTD and INDE_C03.DTD present the kind is 0, not 8.
const struct {
  const char* name;
  int kind;
} kIndexDtds[] = {{"..\\INDE_C02.DTD", 0}, {"..\\PHOT_JH1.DTD", 4}, {"..\\INDEC02N.DTD", 2}, {"..\\INDE_C01.DTD", 6},
                  {"..\\INDE_C03.DTD", 8}, {"..\\IND_EC03.DTD", 9}, {"..\\IND_MC01.DTD", 10}};

BOOL FileExists(LPCTSTR path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The reader is shared by all the parses, so the handler is reset before each one to keep state
// from the previous file out. LoadSet takes a result of 0 as failure.
int ParseWith(LPCTSTR path, XmlElementCallback cb) {
  CXmlSaxReader& r = SaxReader();
  r.m_handler.Reset();
  r.SetPath(path);
  r.SetCallback(cb);
  return r.Parse();
}

// The text between the first two double quotes after "!DOCTYPE".
CString DoctypeSystemName(const CString& line) {
  // The search ignores case. Without two double quotes after the keyword on this same line the
  // result is empty, which ReadDefinitions turns into an empty DTD path.
  const char* at = stristr(line, "!DOCTYPE");
  if (!at) return CString();
  const char* q1 = strchr(at, '"');
  if (!q1) return CString();
  const char* q2 = strchr(q1 + 1, '"');
  if (!q2) return CString();
  // The length leaves out both quotes: with them at offsets 10 and 22, 11 characters are copied.
  return CString(q1 + 1, (int)(q2 - q1 - 1));
}

}  // namespace

// The folders are set even when the file cannot be opened; the failure is reported later, by
// CheckPhotoXml through m_bOpen.
BOOL CDeliveryData::Open(LPCTSTR path) {
  m_strPath = path ? path : "";
  Close();
  m_bDefinitions = FALSE;
  try {
    m_bOpen = m_file.Open(m_strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeText);
  } catch (CException* e) {
    e->Delete();
    m_bOpen = FALSE;
  }
  char folder[MAX_PATH * 2] = {0};
  // The length test protects the fixed buffer of 520 characters. A path that is not split leaves
  // the folder empty, and the current directory is used instead.
  if (m_strPath.GetLength() < (int)sizeof folder) spltpath(folder, m_strPath);
  CString base = folder;
  if (base.IsEmpty()) {
    char cwd[MAX_PATH * 2] = {0};
    GetCurrentDirectory(sizeof cwd, cwd);
    base = cwd;
    // File names are appended directly to the base, as in base + "PHOTO.XML", so it must end in a
    // separator.
    path::AddPathDelimiter(base);
  }
  SetFolder(base);
  return m_bOpen;
}

void CDeliveryData::SetFolder(LPCTSTR base) {
  m_strBase = base;
  m_strPhotoFolder = JoinPath(m_strBase, "PIC");
  m_strDrawingFolder = JoinPath(m_strBase, "DRA");
}

BOOL CDeliveryData::ClearAndOpen(LPCTSTR path) {
  CViewerModel& m = Model();
  m.photos.clear();
  m.construction.ClearSubGroups();
  return Open(path);
}

BOOL CDeliveryData::CheckPhotoXml() {
  if (!m_bOpen) {
    CString msg;
    msg.LoadString(IDS_CANNOT_OPEN);
    AfxMessageBox(msg, MB_OK);
    return FALSE;
  }
  if (splitename(m_strPath).CompareNoCase("PHOTO.XML") != 0) {
    AfxMessageBox("PHOTO.XMLファイルを指定してください。", MB_OK);
    return FALSE;
  }
  ReadDefinitions();
  m_bDefinitions = TRUE;
  return TRUE;
}

// Reopening the file for each element starts every search at the first line, so the declarations
// may stand in any order in the DTD. Returns 0 when the file cannot be opened.
int CDeliveryData::ReadGroupDtd(CXmlElementGroup& group, CDtdFile& file, LPCTSTR element) {
  CString path = file.m_strPath;
  file.Close();
  if (!file.Open(path)) return 0;
  int r = group.ReadDtdFile(file, element);
  file.Close();
  return r;
}

void CDeliveryData::ReadDefinitions() {
  CViewerModel& m = Model();
  // The DOCTYPE line of PHOTO.XML names its DTD; a name that would leave the
  // delivery folder counts as no DTD.
  CString name;
  {
    CDtdFile xml;
    if (xml.Open(m_strPath)) {
      CString line;
      while (xml.ReadLine(line)) {
        if (stristr(line, "!DOCTYPE")) {
          name = DoctypeSystemName(line);
          break;
        }
      }
    }
  }
  m_strDtdPath = IsConfinedName(name) ? m_strBase + name : CString();
  CDtdFile dtd;
  // Only the path is set here, because ReadGroupDtd opens the file itself from this member.
  dtd.m_strPath = m_strDtdPath;
  ReadGroupDtd(m.basic, dtd, "基礎情報");
  ReadGroupDtd(m.software, dtd, "ソフトウェア情報");
  // The index DTD is preferred for the construction items; the photo DTD supplies them only when
  // no index DTD opens. This call also sets formatKind, which LoadSet needs to choose the index
  // XML.
  if (!ReadIndexDefinitions()) ReadGroupDtd(m.construction, dtd, "工事情報");
  ReadAquorDefinitions();
  ReadGroupDtd(m.photoProto, dtd, "写真情報");
  dtd.Close();
}

BOOL CDeliveryData::ReadIndexDefinitions() {
  CViewerModel& m = Model();
  static const char* const kSections[] = {"工事件名等", "場所情報", "施設情報", "発注者情報", "請負者情報", "予備"};
  for (const auto& c : kIndexDtds) {
    // Set before the attempt to open, so a hit leaves its own kind in place; a run without a hit
    // ends at -1 below.
    m.formatKind = c.kind;
    CDtdFile dtd;
    if (!dtd.Open(m_strBase + c.name)) continue;
    for (const char* s : kSections) ReadGroupDtd(m.construction, dtd, s);
    dtd.Close();
    return TRUE;
  }
  m.formatKind = -1;
  return FALSE;
}

BOOL CDeliveryData::ReadAquorDefinitions() {
  // The delivery only decides whether these items are needed; their definitions come from the
  // program's own resource.
  if (!FileExists(m_strBase + "..\\AQUOR_K.xml")) return FALSE;
  LPCTSTR name = MAKEINTRESOURCE(IDR_AQUOR_K_DTD);
  HINSTANCE inst = AfxFindResourceHandle(name, RT_AQUOR_K);
  HRSRC res = FindResource(inst, name, RT_AQUOR_K);
  if (!res) return FALSE;
  HGLOBAL h = LoadResource(inst, res);
  const char* data = h ? static_cast<const char*>(LockResource(h)) : nullptr;
  if (!data) return FALSE;
  // Resource data has no guaranteed terminating null, so the text is bounded by the resource size.
  CDtdText text(std::string(data, SizeofResource(inst, res)));
  CIndexInfoGroup& g = Model().indexInfo;
  g.ReadDtdText(text, "基礎情報");
  g.ReadDtdText(text, "インデックス情報");
  return TRUE;
}

// Expects ReadDefinitions to have run, since the format kind and the item tables are used here.
int CDeliveryData::LoadSet(CLeftTabs* tabs) {
  CViewerModel& m = Model();
  CString index;
  if (FileExists(m_strBase + "..\\PHOTO_JH.XML")) {
    m.BuildClassList(1);
    index = m_strBase + "..\\PHOTO_JH.XML";
  } else {
    m.BuildClassList(0);
    index = m_strBase + (m.formatKind == 9 ? "..\\INDEX_EC.XML" : "..\\INDEX_C.XML");
  }
  // A missing index file leaves the construction values empty.
  if (FileExists(index)) ParseWith(index, OnIndexElement);

  CCurrentDirGuard keep;
  SetCurrentDirectory(m_strBase);
  if (!ParseWith(m_strBase + "PHOTO.XML", OnPhotoElement)) {
    AfxMessageBox("XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。", MB_OK);
    return 0;
  }
  // This has to follow the PHOTO.XML parse, which settles the label. Position 2 is the third tab:
  // two tabs and a label add it, three tabs and no label remove it.
  if (tabs) {
    if (!m.representativeLabel.IsEmpty() && tabs->TabCount() < 3) tabs->InsertTab(2, m.representativeLabel);
    if (m.representativeLabel.IsEmpty() && tabs->TabCount() > 2) tabs->DeleteTab(2);
  }
  // Kind 3 replaces the kind found from the index DTD, but only after a successful parse, and too
  // late to affect the choice of index file above.
  if (FileExists(m_strBase + "..\\AQUOR_K.XML") && ParseWith(m_strBase + "..\\AQUOR_K.XML", OnAquorElement))
    m.formatKind = 3;

  CString titleItem;
  titleItem.LoadString(IDS_KOJI_NAME);
  int pos = m.construction.GetItems().Find(titleItem);
  // An item and its value share one position in the two tables. The value table may be shorter or
  // hold a null entry, so both are tested before the text is read.
  if (pos >= 0 && pos < m.construction.GetValues().GetSize() && m.construction.GetValues().GetAt(pos)) {
    m_strTitle = m.construction.GetValues().TextAt(pos);
  } else {
    AfxMessageBox("INDEX_C.XMLまたはPHOTO.XMLから工事情報を取得できませんでした。", MB_OK | MB_ICONERROR);
    m_strTitle = "不明工事";
  }
  UpdateColumnWidths();
  // Waits until the photos are loaded, as this variant builds the classes from their data in place
  // of the list chosen at the start.
  if (m.classesFromData) m.BuildClassList(2);
  return GetPhotoCount();
}

// The model is emptied first, so nothing of the previous delivery remains if the new one is
// refused.
int ReadDeliverySet(CDeliveryData& data, LPCTSTR path, CLeftTabs* tabs) {
  Model().Clear();
  data.ClearAndOpen(path);
  if (!data.CheckPhotoXml()) return 0;
  return data.LoadSet(tabs);
}
