// Item tables, DTD declarations, section groups and records, the program's
// model of one delivery and the data object's accessors.
#include "DeliveryData.h"

#include <windows.h>

#include <PathFunc.h>
#include <StdFile.h>
#include <StrExt.h>

#include <algorithm>
#include <cstring>

#include "FieldSplit.h"
#include "resource.h"

// ---- DTD text --------------------------------------------------------------------

CDtdFile::~CDtdFile() { Close(); }

// Sets m_strPath before the checks, so the path is kept even when opening fails. Closing first
// drops the buffer and m_bWhole of the previous file; otherwise Rewind() would replay the old
// bytes.
BOOL CDtdFile::Open(LPCTSTR path) {
  Close();
  m_strPath = path;
  if (!path || !*path) return FALSE;
  if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  Rewind();
  return TRUE;
}

void CDtdFile::Close() {
  if (IsOpen()) m_file.Close();
  m_pos = m_end = 0;
  m_eof = false;
  m_bWhole = false;
}

void CDtdFile::Rewind() {
  // While m_bWhole holds, the buffer still begins at byte 0 of the file, so going back needs no
  // disk read. m_end and the file position stay as they are, and a later Fill() carries on behind
  // the bytes already held.
  if (m_bWhole) {
    m_pos = 0;
    return;
  }
  m_pos = m_end = 0;
  m_eof = false;
  if (IsOpen()) m_file.SeekToBegin();
}

// Appends the next block behind the unread bytes and returns false once nothing more comes. It may
// move or reallocate the buffer and change m_pos and m_end, so indexes and pointers taken before
// the call are stale afterwards.
bool CDtdFile::Fill() {
  if (m_eof || !IsOpen()) return false;
  // Room for a whole DTD at once.
  if (m_buffer.size() < 65536) m_buffer.resize(65536);
  bool fromStart = m_pos == 0 && m_end == 0;
  if (fromStart) m_bWhole = true;
  // Keep what is left of the buffer.
  if (m_pos > 0) {
    // Dropping the consumed front means the buffer no longer starts at the file's beginning, so
    // the next Rewind() has to seek and read again.
    m_bWhole = false;
    memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
  }
  // Still full after the move means one unfinished line fills the whole buffer. Doubling it, say
  // from 65536 to 131072 bytes, leaves room to read; a zero-byte read would pass for the end of
  // the file.
  if (m_end == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
  UINT n = 0;
  try {
    n = m_file.Read(m_buffer.data() + m_end, (UINT)(m_buffer.size() - m_end));
  } catch (CException* e) {
    // A read error is treated like the end of the file: the lines read so far remain usable and
    // m_eof stops further attempts.
    e->Delete();
    n = 0;
  }
  if (n == 0) m_eof = true;
  m_end += n;
  return n > 0;
}

// Accepts LF, CR and CR LF as line ends and strips them. An empty line returns TRUE with an empty
// string, so only FALSE marks the end.
BOOL CDtdFile::ReadLine(CString& line) {
  for (;;) {
    for (size_t i = m_pos; i < m_end; ++i) {
      char c = m_buffer[i];
      if (c == '\n' || c == '\r') {
        // A CR LF that the buffer cuts in two still ends one line.
        if (c == '\r' && i + 1 == m_end && !m_eof) {
          // The retry ends because Fill() either brings more bytes, so that this CR is no longer
          // the last one, or sets m_eof, which skips this branch.
          Fill();
          return ReadLine(line);
        }
        line = CString(m_buffer.data() + m_pos, (int)(i - m_pos));
        m_pos = i + 1;
        if (c == '\r' && m_pos < m_end && m_buffer[m_pos] == '\n') ++m_pos;
        return TRUE;
      }
    }
    if (!Fill()) break;
  }
  if (m_pos >= m_end) return FALSE;
  // The file ended without a line break: the remainder counts as a last line, and the next call
  // returns FALSE.
  line = CString(m_buffer.data() + m_pos, (int)(m_end - m_pos));
  m_pos = m_end;
  return TRUE;
}

// Splits at CR LF only; a lone CR or LF stays inside the line. "a\r\nb" gives "a", then "b", then
// FALSE, and a closing CR LF adds no empty line.
BOOL CDtdText::ReadLine(CString& line) {
  if (m_pos >= m_text.size()) return FALSE;
  size_t crlf = m_text.find("\r\n", m_pos);
  size_t end = crlf == std::string::npos ? m_text.size() : crlf;
  line = CString(m_text.data() + m_pos, (int)(end - m_pos));
  m_pos = crlf == std::string::npos ? m_text.size() : crlf + 2;
  return TRUE;
}

// Searches from the source's current position and leaves it just behind the declaration found, or
// at the end if there is none. Returns the text between the first "(" and the next ")": "<!ELEMENT
// a (b,c)>" gives "b,c". The "(" must be on the same line as "!ELEMENT".
CString SearchDtdElement(CDtdSource& src, LPCTSTR element) {
  CString line;
  while (src.ReadLine(line)) {
    if (!stristr(line, "!ELEMENT")) continue;
    int open = line.Find('(');
    if (open < 0) continue;
    if (!stristr(line.Left(open), element)) continue;
    CString rest = line.Mid(open + 1);
    int close = rest.Find(')');
    if (close >= 0) return rest.Left(close);
    // The model runs over several lines: they are joined without a separator up to the first ")",
    // or up to the end of the source if none comes.
    CString model = rest;
    while (src.ReadLine(line)) {
      close = line.Find(')');
      if (close >= 0) {
        model += line.Left(close);
        break;
      }
      model += line;
    }
    return model;
  }
  return CString();
}

// ---- Element groups ---------------------------------------------------------------

namespace {

// Bounds of one definition read, so that a DTD whose declarations nest into
// themselves or fan out without end is read no further.
const int kMaxDtdDepth = 16;
// Counts every ReadDtd() call below one outermost call, whichever group it runs on. Both counters
// are plain globals, so only one thread may read DTDs at a time.
const int kMaxDtdSearches = 4096;
int g_dtdDepth = 0;
int g_dtdSearches = 0;

struct DepthGuard {
  bool ok;
  DepthGuard() {
    // Depth 0 means an outermost call, which starts with a fresh search budget. The destructor
    // lowers the depth even for a refused call, so the count returns to 0 and this reset happens
    // again next time.
    if (g_dtdDepth == 0) g_dtdSearches = 0;
    ++g_dtdDepth;
    ++g_dtdSearches;
    ok = g_dtdDepth <= kMaxDtdDepth && g_dtdSearches <= kMaxDtdSearches;
  }
  ~DepthGuard() { --g_dtdDepth; }
};

}  // namespace

CXmlElementGroup::~CXmlElementGroup() {}

// Walks the declarations depth first: an element whose model holds #PCDATA becomes an item, others
// are replaced by their children. Items therefore enter the table in the order of the DTD's
// models. The result is 1 even when the guard refuses the call.
int CXmlElementGroup::ReadDtd(CDtdSource& src, LPCTSTR element, bool file) {
  DepthGuard guard;
  if (!guard.ok) return 1;
  CString model = SearchDtdElement(src, element);
  // Searching runs forward only, so a declaration placed before its parent is missed at first; a
  // file is searched once more from the top. Text is not, and after a miss it stands at its end,
  // where later searches find nothing.
  if (model.IsEmpty() && file) {
    src.Rewind();
    model = SearchDtdElement(src, element);
  }
  if (model.Find("#PCDATA") >= 0) {
    GetItems().FindOrAdd(element);
    return 1;
  }
  std::vector<CString> fields;
  SplitFields(model, fields);
  for (const CString& f : fields) {
    CString name = StripDtdName(f);
    if (name.IsEmpty()) break;
    if (file)
      ReadDtdFile(src, name);
    else
      ReadDtdText(src, name);
  }
  return 1;
}

int CXmlElementGroup::ReadDtdFile(CDtdSource& src, LPCTSTR element) { return ReadDtd(src, element, true); }
int CXmlElementGroup::ReadDtdText(CDtdSource& src, LPCTSTR element) { return ReadDtd(src, element, false); }

// Stores the value at the same position and repetition that the item has in the item table;
// readers look up the position by name there and then fetch the value. A name not yet in the table
// is added, and a repetition above 0 gets its own entry.
int CXmlElementGroup::AddValue(LPCTSTR element, LPCTSTR text, int rep) {
  CXmlItemTable& items = GetItems();
  int a = items.FindOrAdd(element);
  if (rep > 0) items.Set(a, rep, element);
  GetValues().Set(a, rep, StoredValue(text));
  return 1;
}

CString CXmlElementGroup::StoredValue(LPCTSTR text) {
  // Most values (numbers, dates, file names) are plain ASCII without an
  // entity: the conversions below leave such a text as it is, but for the
  // white space they trim at its end.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  // n is the scan position, kept the length up to the last character that is not white space. "12
  // \r\n" ends with n = 5 and kept = 2 and is stored as "12"; leading blanks stay.
  size_t n = 0, kept = 0;
  for (; p[n] && p[n] < 0x80 && p[n] != '&'; ++n)
    if (p[n] != ' ' && (p[n] < '\t' || p[n] > '\r')) kept = n + 1;
  // Reaching the terminator proves the text plain. Stopping earlier means a byte from 0x80 up or a
  // "&", so text is not null in the conversions below.
  if (!p[n]) return CString(text ? text : "", (int)kept);
  CString converted = XmlYoyaku::XmlStr2Yoyaku(text);
  CStrExt::ConvStdString(converted);
  return CStrExt::StrMbcToMbbAlnum(converted);
}

// The order matters: a kind's place here is its index in m_subs and in the model's subProto[0] to
// [2]. The point kinds below index m_points and take subProto[3] and [4].
const char* const kSubGroupKinds[3] = {"工種-工法型式", "住所情報", "水系-路線情報"};
const char* const kPointKinds[2] = {"測点情報", "距離標情報"};

namespace {
int KindIndex(const char* const* kinds, int n, LPCTSTR name) {
  for (int i = 0; i < n; ++i)
    if (name && strcmp(kinds[i], name) == 0) return i;
  return -1;
}
}  // namespace

// Point kinds are read into the model's prototype instead of this record's own table. The
// prototype arrives here too, under the same kind name; m_bReentry then lets its second pass
// through to the base class, where otherwise it would call itself without end.
int CSubGroupRecord::ReadDtdFile(CDtdSource& src, LPCTSTR element) {
  int k = KindIndex(kPointKinds, 2, element);
  if (!m_bReentry && k >= 0) {
    m_bReentry = TRUE;
    Model().subProto[3 + k].ReadDtdFile(src, element);
    m_bReentry = FALSE;
    return 1;
  }
  return CXmlElementGroup::ReadDtdFile(src, element);
}

// Starts a record with the prototype's item table as it stands now, so the DTD has to be read
// first. The record belongs to m_points; the pointer returned stays good while the list grows,
// until the list is cleared.
CSubGroupRecord* CSubGroupRecord::NewPointRecord(LPCTSTR kind) {
  int k = KindIndex(kPointKinds, 2, kind);
  if (k < 0) return nullptr;
  auto rec = std::make_unique<CSubGroupRecord>();
  rec->m_items.Copy(Model().subProto[3 + k].m_items);
  rec->m_strName = kind;
  m_points[k].push_back(std::move(rec));
  return m_points[k].back().get();
}

int CSubGroupRecord::PointRecordCount(LPCTSTR kind) const {
  int k = KindIndex(kPointKinds, 2, kind);
  return k < 0 ? 0 : (int)m_points[k].size();
}

CSubGroupRecord* CSubGroupRecord::PointRecordAt(LPCTSTR kind, int pos) const {
  int k = KindIndex(kPointKinds, 2, kind);
  if (k < 0 || pos < 0 || pos >= (int)m_points[k].size()) return nullptr;
  return m_points[k][pos].get();
}

// The three sub-group kinds go to their prototypes, which keeps their items out of this group's
// own table. NewSubGroup() then gives each occurrence in the data a record of its own.
int CConstructionGroup::ReadDtdFile(CDtdSource& src, LPCTSTR element) {
  int k = KindIndex(kSubGroupKinds, 3, element);
  if (k >= 0) {
    Model().subProto[k].ReadDtdFile(src, element);
    return 1;
  }
  return CXmlElementGroup::ReadDtdFile(src, element);
}

CSubGroupRecord* CConstructionGroup::NewSubGroup(LPCTSTR kind) {
  int k = KindIndex(kSubGroupKinds, 3, kind);
  if (k < 0) return nullptr;
  auto rec = std::make_unique<CSubGroupRecord>();
  rec->m_items.Copy(Model().subProto[k].m_items);
  m_subs[k].push_back(std::move(rec));
  return m_subs[k].back().get();
}

int CConstructionGroup::SubGroupCount(LPCTSTR kind) const {
  int k = KindIndex(kSubGroupKinds, 3, kind);
  return k < 0 ? 0 : (int)m_subs[k].size();
}

CSubGroupRecord* CConstructionGroup::SubGroupAt(LPCTSTR kind, int pos) const {
  int k = KindIndex(kSubGroupKinds, 3, kind);
  if (k < 0 || pos < 0 || pos >= (int)m_subs[k].size()) return nullptr;
  return m_subs[k][pos].get();
}

// Destroys the records, so pointers obtained from NewSubGroup() or SubGroupAt() must not be used
// after this.
void CConstructionGroup::ClearSubGroups() {
  for (auto& list : m_subs) list.clear();
}

// All drawing records share the model's one item table, so a position means the same item in each
// of them. Photo records do the same with photoItems.
CXmlItemTable& CDrawingRecord::GetItems() { return Model().drawingItems; }

CPhotoRecord::CPhotoRecord(int seq) : m_nSeq(seq), m_nClass(-1) {}

CXmlItemTable& CPhotoRecord::GetItems() { return Model().photoItems; }

int CPhotoRecord::ReadDtdFile(CDtdSource& src, LPCTSTR element) {
  if (element && strcmp(element, "付加情報") == 0) {
    Model().drawingProto.ReadDtdFile(src, element);
    return 1;
  }
  return CXmlElementGroup::ReadDtdFile(src, element);
}

// Derives the class index from the photo's class value. If the layout has no class item, the last
// class is taken; if the item exists but this photo has no value for it, the result is 0 and
// m_nClass keeps what it had.
int CPhotoRecord::UpdateClass() {
  CViewerModel& m = Model();
  // The item's name from the resources, read once for every photo.
  static const CString name = [] {
    CString text;
    text.LoadString(IDS_PHOTO_CLASS);
    return text;
  }();
  int item = name.IsEmpty() ? -1 : GetItems().Find(name);
  if (item < 0) {
    m_nClass = m.LastClassIndex();
    return 1;
  }
  if (item >= m_values.GetSize() || !m_values.GetAt(item)) return 0;
  m_nClass = m.ClassIndexOf(m_values.TextAt(item));
  return 1;
}

// A negative m_nClass means that no class was found; callers get the last class instead and never
// see the negative value.
int CPhotoRecord::GetClass() const { return m_nClass < 0 ? Model().LastClassIndex() : m_nClass; }

CDrawingRecord* CPhotoRecord::NewDrawing() {
  m_drawings.push_back(std::make_unique<CDrawingRecord>());
  return m_drawings.back().get();
}

// ---- The model ---------------------------------------------------------------------

CViewerModel::CViewerModel() {
  for (int i = 0; i < 3; ++i) subProto[i].m_strName = kSubGroupKinds[i];
  for (int i = 0; i < 2; ++i) subProto[3 + i].m_strName = kPointKinds[i];
  BuildClassList(0);
}

CViewerModel& Model() {
  static CViewerModel model;
  return model;
}

// Returns null for a position out of range. The model keeps ownership, and the pointer dies with
// CViewerModel::Clear().
CPhotoRecord* GetPhotoRecord(int pos) {
  CViewerModel& m = Model();
  if (m.photos.empty() || pos < 0 || pos >= (int)m.photos.size()) return nullptr;
  return m.photos[pos].get();
}

BOOL UsesCurrentFields() {
  CViewerModel& m = Model();
  if (m.formatKind == 8 || m.formatKind == 9 || m.formatKind == 10 || m.software.GetItems().GetSize() > 0) return TRUE;
  // The photo standard of 2008 (PHOTO05) has no software block, and a
  // photo-only delivery of it no index; its photo items name the key photo,
  // which no older layout without a software block has.
  return m.photoItems.Find("代表写真") >= 0;
}

CSubGroupRecord* CViewerModel::SubProto(LPCTSTR kind) {
  for (auto& p : subProto)
    if (p.m_strName == kind) return &p;
  return nullptr;
}

// Until UpdateClass() runs, the photo counts as unclassified (-1) when the classes come from the
// data, and as the last class when the list is fixed.
CPhotoRecord* CViewerModel::NewPhotoRecord(int seq) {
  auto rec = std::make_unique<CPhotoRecord>(seq);
  rec->m_nClass = classesFromData ? -1 : LastClassIndex();
  photos.push_back(std::move(rec));
  return photos.back().get();
}

// Empties the records, values and item tables for the next delivery. The names in subProto stay,
// so SubProto() still finds its entries; formatKind, classes and classValues are not touched here
// either.
void CViewerModel::Clear() {
  photos.clear();
  construction.ClearSubGroups();
  CXmlElementGroup* groups[] = {&basic, &software, &construction, &indexInfo, &photoProto, &drawingProto};
  for (CXmlElementGroup* g : groups) {
    g->GetValues().RemoveAll();
    g->GetItems().RemoveAll();
  }
  for (auto& p : subProto) {
    p.GetValues().RemoveAll();
    p.GetItems().RemoveAll();
    for (auto& list : p.m_points) list.clear();
  }
}

// Entry 0 stands for all photos, so real classes start at 1. The same name can have another index
// in another variant: "安全管理写真" is 3 in variant 0 and 4 in variant 1. Photo classes must be worked
// out again after a change of variant.
void CViewerModel::BuildClassList(int variant) {
  static const char* const kStandard[][2] = {
      {"着手前及び完成写真", "着手前･完成"}, {"施工状況写真", "施工状況"}, {"安全管理写真", "安全管理"},
      {"使用材料写真", "使用材料"},           {"品質管理写真", "品質管理"}, {"出来形管理写真", "出来形"},
      {"災害写真", "災害"},                   {"その他", "その他"}};
  static const char* const kInspection[][2] = {
      {"着手前写真", "着手前"}, {"施工状況写真", "施工状況"}, {"検査写真", "検査"}, {"安全管理写真", "安全管理"},
      {"完成写真", "完成"},     {"災害写真", "災害"},         {"その他写真", "その他"}};
  classes.clear();
  classes.push_back({"", "全体"});
  if (variant == 0) {
    for (auto& c : kStandard) classes.push_back({c[0], c[1]});
  } else if (variant == 1) {
    for (auto& c : kInspection) classes.push_back({c[0], c[1]});
  } else {
    // These classes come from the delivery, so classValues and the photos must be filled
    // beforehand. The entry for blanks goes behind the values, which leaves the indexes from
    // ClassIndexOf() unshifted.
    for (int i = 0; i < classValues.GetSize(); ++i) classes.push_back({classValues[i], classValues[i]});
    for (auto& p : photos)
      if (p->HasNoClass()) {
        classes.push_back({"", "（ 空　白 ）"});
        break;
      }
  }
}

int CViewerModel::ClassIndexOf(LPCTSTR text) const {
  CString t = text ? text : "";
  if (classesFromData) {
    // Adds 1 because entry 0 of the class list stands for all photos: with the values "A" and "B",
    // "B" gives 2. A text that is not among them gives -1.
    for (int i = 0; i < classValues.GetSize(); ++i)
      if (classValues[i] == t) return i + 1;
    return -1;
  }
  for (size_t i = 0; i < classes.size(); ++i)
    if (classes[i].name == t) return (int)i;
  return LastClassIndex();
}

// ---- Names from the delivery -----------------------------------------------------

BOOL IsConfinedName(LPCTSTR name) {
  if (!name || !*name) return FALSE;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  if (s[0] == '\\' || s[0] == '/') return FALSE;
  // Walk the name by characters: a trail byte equal to "\" is no separator.
  const unsigned char* start = s;
  for (const unsigned char* p = s;; ) {
    bool end = *p == 0;
    bool sep = !end && (*p == '\\' || *p == '/');
    if (end || sep) {
      size_t n = (size_t)(p - start);
      // Checked before the loop ends, so that a ".." in last place is caught as well.
      if (n == 2 && start[0] == '.' && start[1] == '.') return FALSE;
      if (end) break;
      start = ++p;
      continue;
    }
    if (*p == ':') return FALSE;
    // A lead byte directly before the terminator counts as one byte; stepping by two would jump
    // over the terminator and read past the string.
    p += (IsSjisLead(*p) && p[1]) ? 2 : 1;
  }
  return TRUE;
}

// ---- The data object's accessors ---------------------------------------------------

CDeliveryData::CDeliveryData() {}
CDeliveryData::~CDeliveryData() { Close(); }

// Can be called repeatedly. The destructor calls it too, so an exception from closing the file is
// swallowed here: one leaving a destructor would end the program.
void CDeliveryData::Close() {
  if (m_bOpen) {
    try {
      m_file.Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  m_bOpen = FALSE;
}

int CDeliveryData::GetPhotoCount() const { return (int)Model().photos.size(); }

// An empty result can mean a bad index, an item unknown to the layout or a blank value; callers
// that must tell these apart have to check the item table themselves.
CString CDeliveryData::GetPhotoValueByName(int i, LPCTSTR item, int rep) const {
  CPhotoRecord* p = GetPhotoRecord(i);
  if (!p) return CString();
  int pos = Model().photoItems.Find(item);
  return pos < 0 ? CString() : p->GetValues().TextAt(pos, rep);
}

CString CDeliveryData::GetPhotoValue(int i, UINT id) const {
  CString name;
  if (!name.LoadString(id)) return CString();
  return GetPhotoValueByName(i, name);
}

CString CDeliveryData::GetPhotoFileName(int i) const { return GetPhotoValue(i, IDS_PHOTO_FILE); }

CString CDeliveryData::GetPhotoTitle(int i) const {
  CString t = GetPhotoValue(i, IDS_PHOTO_TITLE);
  // Without a title the file name stands in, in brackets: "(a.jpg)".
  if (t.IsEmpty()) t = "(" + GetPhotoFileName(i) + ")";
  return t;
}

CString CDeliveryData::GetPhotoPath(int i, UINT id) const {
  CString v = GetPhotoValue(i, id);
  // The name comes from the delivery and is joined to a folder, so one that IsConfinedName()
  // refuses gives an empty path. Whether the file exists is not checked.
  if (v.IsEmpty() || !IsConfinedName(v)) return CString();
  return id == IDS_PHOTO_FILE ? GetPhotoFolderPath(v) : GetDrawingFolderPath(v);
}

CString CDeliveryData::GetOrganiseFlag(int i) const {
  CString name;
  name.LoadString(IDS_ORGANISE_FLAG);
  // "0" is given only when the layout lacks the item; a photo with the item left blank yields an
  // empty string.
  if (Model().photoItems.Find(name) < 0) return "0";
  return GetPhotoValueByName(i, name);
}

CString CDeliveryData::GetMediaNumber(int i) const { return GetPhotoValue(i, IDS_MEDIA_NUMBER); }

BOOL CDeliveryData::IsRepresentative(int i) const { return GetPhotoValueByName(i, "代表写真") == "1"; }

int CDeliveryData::GetSeenMark(int i) const {
  CPhotoRecord* p = GetPhotoRecord(i);
  return p ? p->m_nSeen : 0;
}

void CDeliveryData::SetSeen(int i, int mark) {
  CPhotoRecord* p = GetPhotoRecord(i);
  if (!p) return;
  // Mark 0 leaves the stored mark alone but still calls m_onSeen, so it serves to notify without
  // changing anything.
  if (mark) p->m_nSeen = mark;
  if (m_onSeen) m_onSeen(i);
}

CString CDeliveryData::GetDrawing(int i, int d, CString& title) const {
  CPhotoRecord* p = GetPhotoRecord(i);
  if (!p || d < 0 || d >= p->GetDrawingCount()) return CString();
  CDrawingRecord* dr = p->GetDrawingAt(d);
  CString titleName, fileName;
  titleName.LoadString(IDS_DRAWING_TITLE);
  fileName.LoadString(IDS_DRAWING_FILE);
  int t = Model().drawingItems.Find(titleName);
  int f = Model().drawingItems.Find(fileName);
  // The title is set before the file name is checked, so a caller can get a title together with an
  // empty path. With a bad photo or drawing index it is left untouched.
  if (t >= 0) title = dr->GetValues().TextAt(t);
  if (t < 0 || f < 0) return CString();
  CString v = dr->GetValues().TextAt(f);
  if (v.IsEmpty() || !IsConfinedName(v)) return CString();
  return GetDrawingFolderPath(v);
}

CString JoinPath(LPCTSTR folder, LPCTSTR name) {
  CString f = folder ? folder : "";
  // "/" can be compared as a byte, since no Shift-JIS trail byte has that value. "\" can be a
  // trail byte, so that test is left to the path library. An empty folder gets no separator and
  // the name comes back alone.
  if (!f.IsEmpty() && !path::IsLastBackSlash(f) && f[f.GetLength() - 1] != '/') f += '\\';
  return f + (name ? name : "");
}

CString CDeliveryData::GetPhotoFolderPath(LPCTSTR name) const { return JoinPath(m_strPhotoFolder, name); }
CString CDeliveryData::GetDrawingFolderPath(LPCTSTR name) const { return JoinPath(m_strDrawingFolder, name); }

// Finds the longest value of each item over all photos, in bytes, so a two-byte character counts
// as 2. Headings are not measured. The widths are rebuilt from nothing, which lets them shrink as
// well.
void CDeliveryData::UpdateColumnWidths() {
  CViewerModel& m = Model();
  CXmlItemTable copy;
  copy.Copy(m.photoItems);
  m_widths.RemoveAll();
  m_widths.SetSize(copy.Total());
  for (auto& p : m.photos) {
    const CXmlItemTable& v = p->GetValues();
    for (int j = 0; j < v.GetSize(); ++j) {
      DWORD len = (DWORD)v.TextAt(j).GetLength();
      // A photo can hold more values than the size set above, so the array grows before it is
      // indexed.
      if (j >= m_widths.GetSize()) m_widths.SetSize(j + 1);
      if (len > m_widths[j]) m_widths[j] = len;
    }
  }
}
