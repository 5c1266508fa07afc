// The SAX reader and the three element callbacks that put the delivered
// values into the model.
#include "XmlSaxReader.h"

#include <windows.h>

#include <PathFunc.h>
#include <StrExt.h>

#include <cstring>

#include "DeliveryData.h"
#include "FieldSplit.h"

// ---- Field splitter -----------------------------------------------------------

void SplitFields(const CString& text, std::vector<CString>& fields) {
  fields.clear();
  const char* p = text;
  const char* end = p + text.GetLength();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    if (p >= end) break;
    std::string field;
    if (*p == '"') {
      ++p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        int n = (IsSjisLead((unsigned char)*p) && p + 1 < end) ? 2 : 1;
        field.append(p, n);
        p += n;
      }
      // What follows the closing quote up to the next comma is dropped.
      while (p < end && *p != ',') p += (IsSjisLead((unsigned char)*p) && p + 1 < end) ? 2 : 1;
    } else {
      while (p < end && *p != ',') {
        int n = (IsSjisLead((unsigned char)*p) && p + 1 < end) ? 2 : 1;
        field.append(p, n);
        p += n;
      }
    }
    fields.push_back(CString(field.c_str()));
    if (p < end && *p == ',') ++p;
  }
}

// ---- Current directory -------------------------------------------------------------

CCurrentDirGuard::CCurrentDirGuard() {
  char buf[MAX_PATH * 4] = {0};
  if (GetCurrentDirectory(sizeof buf, buf)) m_dir = buf;
}

CCurrentDirGuard::~CCurrentDirGuard() {
  if (!m_dir.IsEmpty()) SetCurrentDirectory(m_dir);
}

// ---- Handler -----------------------------------------------------------------------

void CXmlSaxHandler::Reset() {
  m_error = false;
  m_stack.clear();
  m_current.Empty();
  m_callback = nullptr;
  m_pending.Empty();
  m_flags.clear();
  m_fresh = 1;
}

void CXmlSaxHandler::StartElement(const std::string& localName, const std::string&,
                                  const std::vector<pfxml::SaxAttribute>&) {
  if (!m_current.IsEmpty()) {
    m_stack.push_back(std::move(m_current));
    m_flags.push_back(m_fresh);
    m_fresh = 1;
  }
  m_current = localName.c_str();
}

void CXmlSaxHandler::EndElement(const std::string&, const std::string&) {
  if (!m_pending.IsEmpty() || m_fresh) {
    if (m_callback) m_callback(m_stack, m_current, m_pending, m_flags);
    m_pending.Empty();
  }
  if (!m_stack.empty()) {
    m_current = std::move(m_stack.back());
    m_stack.pop_back();
    m_flags.pop_back();
    for (int& f : m_flags) f = 0;
    m_fresh = 0;
  }
}

void CXmlSaxHandler::Characters(const char* text, size_t length) {
  // Leading white space of this run is dropped; the run is taken whole.
  size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (i < length) m_pending += CString(text + i, (int)(length - i));
}

// ---- Reader --------------------------------------------------------------------------

CXmlSaxReader& SaxReader() {
  static CXmlSaxReader reader;
  return reader;
}

int CXmlSaxReader::Parse() {
  CCurrentDirGuard keep;
  char folder[MAX_PATH * 2] = {0};
  CString name;
  if (m_strPath.GetLength() < (int)sizeof folder) {
    spltpath(folder, m_strPath);
    name = splitename(m_strPath);
  }
  if (*folder) SetCurrentDirectory(folder);
  long rc = pfxml::ParseSaxFile(name.IsEmpty() ? (LPCTSTR)m_strPath : (LPCTSTR)name, m_handler, &m_lastError);
  if (rc != pfxml::kOk) m_handler.m_error = true;
  return m_handler.m_error ? 0 : 1;
}

// ---- Element callbacks -------------------------------------------------------------------

namespace {

const CString& At(const std::vector<CString>& v, size_t k) {
  static const CString empty;
  return k < v.size() ? v[k] : empty;
}

int Use(int& counter) { return counter++; }

// Whether a text is the literal: its length is looked at first, which
// rules out nearly every name of the many an element is held against.
template <size_t N>
bool Is(const CString& s, const char (&literal)[N]) {
  return s.GetLength() == static_cast<int>(N - 1) && std::memcmp(static_cast<LPCTSTR>(s), literal, N - 1) == 0;
}

bool IsSubGroupKind(const CString& s) {
  for (const char* k : kSubGroupKinds)
    if (s == k) return true;
  return false;
}

bool IsPointKind(const CString& s) { return s == kPointKinds[0] || s == kPointKinds[1]; }

}  // namespace

void OnPhotoElement(const std::vector<CString>& anc, const CString& element, const CString& text,
                    const std::vector<int>&) {
  size_t depth = anc.size();
  if (depth <= 1) return;
  CViewerModel& m = Model();
  const CString &s1 = At(anc, 1), &s2 = At(anc, 2);
  if (Is(s1, "基礎情報")) {
    m.basic.AddValue(element, text, 0);
    return;
  }
  if (Is(s1, "ソフトウェア情報")) {
    m.software.AddValue(element, text, 0);
    return;
  }
  if (Is(s1, "工事情報")) {
    m.construction.AddValue(element, text, 0);
    return;
  }
  if (!Is(s1, "写真情報")) return;
  if (Is(element, "シリアル番号")) {
    m.NewPhotoRecord((int)m.photos.size());
    for (int& c : m.counters) c = 0;
  }
  // Values before the first シリアル番号 belong to no photo.
  if (m.photos.empty()) return;
  CPhotoRecord* photo = m.photos.back().get();
  if (depth == 2 || !Is(s2, "付加情報")) {
    if (Is(element, "工種区分予備")) {
      std::vector<CString> fields;
      SplitFields(text, fields);
      for (const CString& f : fields) photo->AddValue(element, f, Use(m.counters[0]));
    } else {
      int rep = 0;
      if (Is(element, "撮影情報予備")) rep = Use(m.counters[1]);
      else if (Is(element, "施工管理値予備")) rep = Use(m.counters[2]);
      else if (Is(element, "写真情報予備")) rep = Use(m.counters[3]);
      photo->AddValue(element, text, rep);
    }
    // The lists below hold the values as stored, so that they compare equal
    // to the photos' own values.
    auto stored = [&] { return photo->GetValues().TextAt(m.photoItems.Find(element)); };
    if (Is(element, "写真区分")) {
      bool known = false;
      CString value = stored();
      for (int i = 0; i < m.classValues.GetSize() && !known; ++i) known = m.classValues[i] == value;
      if (!known) m.classValues.Add(value);
      photo->UpdateClass();
    } else if (Is(element, "撮影箇所")) {
      if (m.locations.GetSize() == 0) m.locations.Add("");
      bool known = false;
      CString value = stored();
      for (int i = 0; i < m.locations.GetSize() && !known; ++i) known = m.locations[i] == value;
      if (!known) m.locations.Add(value);
    } else if (Is(element, "代表写真")) {
      m.representativeLabel = "代表写真";
    } else if (Is(element, "参考図1") || Is(element, "参考図2") || Is(element, "参考図3")) {
      CDrawingRecord* d = photo->NewDrawing();
      CString decoded = dra2file(text);
      d->AddValue("参考図ファイル名", decoded, 0);
      d->AddValue("参考図タイトル", decoded, 0);
    }
    return;
  }
  // Inside 付加情報: one drawing each, started by its 参考図ファイル名.
  if (Is(element, "参考図ファイル名")) photo->NewDrawing();
  if (photo->m_drawings.empty()) return;
  CDrawingRecord* d = photo->m_drawings.back().get();
  int rep = Is(element, "付加情報予備") ? Use(m.counters[4]) : 0;
  d->AddValue(element, text, rep);
}

void OnIndexElement(const std::vector<CString>& anc, const CString& element, const CString& text,
                    const std::vector<int>& flags) {
  size_t depth = anc.size();
  CViewerModel& m = Model();
  CConstructionGroup& con = m.construction;
  if (depth == 1) {
    if (element == "予備") con.AddValue(element, text, Use(m.counters[4]));
    else if (element == "ソフトメーカ用TAG") con.AddValue(element, text, Use(m.counters[5]));
    return;
  }
  if (depth < 2) return;
  const CString &s1 = At(anc, 1), &s2 = At(anc, 2), &s3 = At(anc, 3);
  static const char* const kSections[] = {"工事情報", "工事件名等", "場所情報", "施設情報", "発注者情報", "請負者情報"};
  bool section = false;
  for (const char* s : kSections) section = section || s1 == s;
  if (!section) return;
  if (element == "発注年度")
    for (int& c : m.counters) c = 0;
  if (depth < 3 || !IsSubGroupKind(s2)) {
    if (IsSubGroupKind(element)) return;
    int rep = 0;
    if (element == "工種") rep = Use(m.counters[0]);
    else if (element == "工法型式") rep = Use(m.counters[1]);
    else if (element == "住所コード") rep = Use(m.counters[2]);
    else if (element == "住所") rep = Use(m.counters[3]);
    else if (element == "施設名称") rep = Use(m.counters[6]);
    else if (element == "施設コード") rep = Use(m.counters[7]);
    con.AddValue(element, text, rep);
    return;
  }
  int f2 = flags.size() > 2 ? flags[2] : 0;
  CSubGroupRecord* rec = nullptr;
  int count = con.SubGroupCount(s2);
  if (f2 == 1 || count == 0) {
    m.subCounters[0] = m.subCounters[1] = 0;
    rec = con.NewSubGroup(s2);
  } else {
    rec = con.SubGroupAt(s2, count - 1);
  }
  if (!rec) return;
  if (depth >= 4 && s2 == "水系-路線情報" && IsPointKind(s3)) {
    int f3 = flags.size() > 3 ? flags[3] : 0;
    int n = rec->PointRecordCount(s3);
    CSubGroupRecord* pt = (f3 == 1 || n == 0) ? rec->NewPointRecord(s3) : rec->PointRecordAt(s3, n - 1);
    if (pt) pt->AddValue(element, text, 0);
    return;
  }
  if (IsPointKind(element)) return;
  int rep = 0;
  if (element == "工種" || element == "住所コード" || element == "対象河川コード") rep = Use(m.subCounters[0]);
  else if (element == "工法型式" || element == "住所" || element == "左右岸上下線コード") rep = Use(m.subCounters[1]);
  rec->AddValue(element, text, rep);
}

void OnAquorElement(const std::vector<CString>& anc, const CString& element, const CString& text,
                    const std::vector<int>&) {
  if (anc.size() <= 1) return;
  CString s1 = anc[1];
  if (s1 == "基礎情報" || s1 == "インデックス情報") Model().indexInfo.AddValue(element, text, 0);
}
