// The archive classes: their fields in stream order, the reader of the
// archive's objects, and the two directions between objects and data tree.
#include "LgcObjects.h"

#include <NodeOb.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// ---------------------------------------------------------------------------
// Field names as the writer gives them

namespace {

// A table's length sets how many references a record stores and loads, and its order is the stream
// order, so adding, dropping or moving a name changes the archive format. Names may repeat:
// ReadFields pairs the three 予備 entries here with the first, second and third child of that name.
const char* const kOtherNames[] = {"請負者説明文", "発注者説明文", "予備", "予備", "予備"};
const char* const kBasePointNames[] = {"基準点情報緯度", "基準点情報経度", "基準点情報平面直角座標系番号",
                                       "基準点情報平面直角座標X座標", "基準点情報平面直角座標Y座標"};
const char* const kDrawOtherNames[] = {"受注者説明文", "発注者説明文", "成果品保存場所", "予備", "予備", "予備"};
const char* const kPlaceNames[] = {"起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m",
                                   "起点側距離標-n", "起点側距離標-m", "終点側距離標-n", "終点側距離標-m",
                                   "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度",
                                   "平面直角座標系", "西側境界平面直角座標", "東側境界平面直角座標",
                                   "北側境界平面直角座標", "南側境界平面直角座標", "詳細住所"};
const char* const kOutFileNames[] = {"ライフサイクル", "整理番号", "図面種類", "改定履歴"};
// The first two are preceded by the name of the binder that holds the record.
const char* const kOrgFileNames[] = {"オリジナルファイル名", "オリジナルファイル作成ソフトバージョン情報",
                                     "オリジナルファイル内容"};
const char* const kMeetNames[] = {"シリアル番号", "打合せ簿種類", "打合せ簿名称", "管理区分", "打合せ簿番号",
                                  "作成者",       "提出先",       "発行日付",     "受理日付", "完了日付"};
const char* const kPlanNames[] = {"シリアル番号", "施工計画書名称"};
const char* const kOtherDataNames[] = {"シリアル番号", "資料名", "その他資料種類", "保管場所"};
const char* const kDrawNames[] = {"図面名", "図面ファイル名", "作成者名", "図面ファイル作成ソフトウェア名", "図面尺度",
                                  "図面番号"};

// Takes the table by reference to array, so the length is deduced from its type; a plain pointer
// to names does not compile here instead of giving a wrong count.
template <size_t N>
constexpr int Count(const char* const (&)[N]) {
  return (int)N;
}

// The item element of a record and a binder's name element carry rank 2.
const int kItemRank = 2;
// How deep objects may nest in an archive (the format itself needs ten).
const int kMaxDepth = 32;

const char kFilePath[] = "file_path";

// ---------------------------------------------------------------------------
// Reading objects

struct Loader {
  // ReadRef compares this with the archive it is given and refuses a different one, because the
  // indices in map have a meaning for one stream only.
  CArchive* ar = nullptr;
  struct Entry {
    const CRuntimeClass* cls;  // a class entry
    CObject* ob;               // an object entry (null once freed)
  };
  // Classes and objects share one numbering in the order they appear in the stream. Tag 0 is the
  // null reference, so a dummy entry fills index 0 and a tag can be used directly as an index.
  std::vector<Entry> map{{nullptr, nullptr}};
  int depth = 0;
};
// Serialize has a fixed signature with room for the archive alone, so nested ReadRef calls reach
// the table of the running load through this pointer. It is null outside LgcReadArchive, and
// ReadRef then throws.
thread_local Loader* t_loader = nullptr;

// The list of classes a stream may name, ended by null. A class missing here is refused by ReadRef
// even if it is serialisable, so a new archive class has to be added as well as implemented.
const CRuntimeClass* const* ArchiveClasses() {
  static const CRuntimeClass* const classes[] = {
      RUNTIME_CLASS(CElement),      RUNTIME_CLASS(CDataManage),    RUNTIME_CLASS(CConstData),
      RUNTIME_CLASS(CMeetBook),     RUNTIME_CLASS(CWorkPlan),      RUNTIME_CLASS(COtherPaper),
      RUNTIME_CLASS(COrderDraw),    RUNTIME_CLASS(CCompleteDraw),  RUNTIME_CLASS(CSpecialMethod),
      RUNTIME_CLASS(CMeetData),     RUNTIME_CLASS(CPlanData),      RUNTIME_CLASS(COtherData),
      RUNTIME_CLASS(COther),        RUNTIME_CLASS(COrgFileInfo),   RUNTIME_CLASS(CDrawFileInfo),
      RUNTIME_CLASS(CDrawPlaceInfo), RUNTIME_CLASS(CBasePointInfo), RUNTIME_CLASS(CDrawOther),
      RUNTIME_CLASS(COutDrawFile),  RUNTIME_CLASS(CObArray),       nullptr};
  return classes;
}

// The file path goes into the exception when the archive has a file; an archive without one gives
// NULL instead.
[[noreturn]] void Refuse(CArchive& ar, int cause) {
  AfxThrowArchiveException(cause, ar.GetFile() ? (LPCTSTR)ar.GetFile()->GetFilePath() : NULL);
}

CObject* ReadRef(CArchive& ar, const CRuntimeClass* pWanted);

// The array object's fields: its count and its items, of any archive class.
void ReadArray(CArchive& ar, CObArray* pArray) {
  DWORD nCount = ar.ReadCount();
  ar.CheckReadCount(nCount, 2);  // every item takes at least its tag
  // A null reference is added like any other item, so positions stay as in the stream. When an
  // item throws, those added before it belong to pArray already and are freed by the catch block
  // of the ReadRef call that created the array.
  for (DWORD i = 0; i < nCount; ++i) pArray->Add(ReadRef(ar, nullptr));
}

// Reads one object reference. pWanted null: any archive class but an array.
CObject* ReadRef(CArchive& ar, const CRuntimeClass* pWanted) {
  Loader* L = t_loader;
  if (L == nullptr || L->ar != &ar) Refuse(ar, CArchiveException::generic);
  WORD wTag;
  ar >> wTag;
  DWORD dwTag;
  // A short tag holds its flag in bit 15, which moves to bit 31 so that both forms are tested
  // alike: 0x8001 becomes 0x80000001, and 0x0003 stays 3. The value 0x7FFF announces a 32-bit tag
  // in the next four bytes.
  if (wTag == 0x7FFF)
    ar >> dwTag;
  else
    dwTag = ((DWORD)(wTag & 0x8000) << 16) | (wTag & 0x7FFF);

  // With the top bit clear the tag is null or the index of an object read before. With it set, a
  // new object follows, introduced by its class.
  if (!(dwTag & 0x80000000)) {
    if (dwTag == 0) return nullptr;
    // An index that points to a class entry has a null ob and is refused here, as is one beyond
    // the table.
    if (dwTag >= L->map.size() || L->map[dwTag].ob == nullptr) Refuse(ar, CArchiveException::badIndex);
    CObject* pOb = L->map[dwTag].ob;
    const CRuntimeClass* cls = pOb->GetRuntimeClass();
    // The class has to fit the field even though the result is null, so a wrongly typed
    // back-reference still fails the load. The comparison is exact: a derived class is not
    // accepted for its base.
    if (pWanted ? cls != pWanted : cls == RUNTIME_CLASS(CObArray)) Refuse(ar, CArchiveException::badClass);
    // A back-reference would give the object a second holder (or make a
    // cycle, when it names an object still being read): it reads as null
    // here, and the object stays with the field that read it first.
    return nullptr;
  }

  const CRuntimeClass* cls = nullptr;
  // The class appears for the first time, so its schema, name length and name follow. The name
  // must fit the buffer with its terminating zero, which allows at most 63 bytes.
  if (wTag == 0xFFFF) {
    WORD wSchema, nLen;
    ar >> wSchema >> nLen;
    char szName[64];
    if (nLen >= sizeof szName || ar.Read(szName, nLen) != nLen) Refuse(ar, CArchiveException::badClass);
    szName[nLen] = '\0';
    for (const CRuntimeClass* const* pp = ArchiveClasses(); *pp; ++pp)
      if (std::strcmp((*pp)->m_lpszClassName, szName) == 0) cls = *pp;
    if (cls == nullptr) Refuse(ar, CArchiveException::badClass);
    if (cls->m_wSchema != wSchema) Refuse(ar, CArchiveException::badSchema);
    // The class takes its index before the object does. The root's class therefore gets entry 1
    // and the root object entry 2, and later objects of a class name it by its index, as 0x8001
    // would name the root's class.
    L->map.push_back({cls, nullptr});
  } else {
    DWORD nIndex = dwTag & 0x7FFFFFFF;
    if (nIndex == 0 || nIndex >= L->map.size() || L->map[nIndex].cls == nullptr)
      Refuse(ar, CArchiveException::badIndex);
    cls = L->map[nIndex].cls;
  }
  // Class and depth are tested before anything is created, so these refusals have no object to
  // free. The depth limit also keeps a deeply nested stream from using up the stack, since each
  // level is a recursive call.
  if (pWanted ? cls != pWanted : cls == RUNTIME_CLASS(CObArray)) Refuse(ar, CArchiveException::badClass);
  if (L->depth >= kMaxDepth) Refuse(ar, CArchiveException::generic);

  const bool bArray = cls == RUNTIME_CLASS(CObArray);
  CObject* pOb = const_cast<CRuntimeClass*>(cls)->CreateObject();
  // The object is entered before its content is read, because its number precedes those of the
  // objects inside it; entering it afterwards would shift the later indices. The position is kept
  // as a number since nested reads may grow the vector and move its entries.
  size_t slot = L->map.size();
  L->map.push_back({nullptr, pOb});
  ++L->depth;
  try {
    if (bArray)
      ReadArray(ar, static_cast<CObArray*>(pOb));
    else
      pOb->Serialize(ar);
  } catch (...) {
    // Frees the half-read object, whose destructor releases the fields loaded so far. A CObArray
    // does not delete its items, so it needs LgcFreeArray. The rethrow lets each enclosing ReadRef
    // do the same for its own object, up to the root.
    --L->depth;
    L->map[slot].ob = nullptr;
    if (bArray)
      LgcFreeArray(static_cast<CObArray*>(pOb));
    else
      delete pOb;
    throw;
  }
  --L->depth;
  return pOb;
}

// Typed fields: an object of exactly that class, or null.
#define LGC_LOAD(T) \
  void Load(CArchive& ar, T*& p) { p = static_cast<T*>(ReadRef(ar, RUNTIME_CLASS(T))); }
// The overload is chosen by the field's type, and the cast holds because ReadRef has compared the
// class exactly. Load overwrites the pointer without deleting what it held, so the field must be
// cleared first; if ReadRef throws, the field stays null and the destructor can run.
LGC_LOAD(CElement)
LGC_LOAD(CObArray)
LGC_LOAD(CConstData)
LGC_LOAD(COther)
LGC_LOAD(CDrawPlaceInfo)
LGC_LOAD(CBasePointInfo)
LGC_LOAD(CDrawOther)
LGC_LOAD(COutDrawFile)

void FreeElement(CElement*& p) {
  delete p;
  p = nullptr;
}

template <class T>
void Free(T*& p) {
  // The null written back allows Clear to be followed by the destructor, or by another Clear,
  // without a second delete.
  delete p;
  p = nullptr;
}

void FreeArray(CObArray*& p) {
  LgcFreeArray(p);
  p = nullptr;
}

// A null pointer is written as the null tag, so an absent field still takes its place in the
// stream and the fields after it stay aligned.
void Store(CArchive& ar, const CObject* p) { ar.WriteObject(p); }

// ---------------------------------------------------------------------------
// Tree helpers

// Adds an element field as a child element holding its text.
void AddElement(CNodeOb* pParent, const CElement* e) {
  // An element without a name cannot become a node and is left out. The rank is not handed to the
  // new node; ReadElement later asks the node for its own rank.
  if (e == nullptr || e->m_strName.IsEmpty()) return;
  pParent->AddChild(e->m_strName, e->m_strText);
}

// Text of an element node (its text child), empty when it has none.
CString NodeText(const CNodeOb* pNode) {
  CString s;
  // A text node keeps its text where an element keeps its name, hence EleName. Only the first
  // child is looked at, so an element whose first child is another element gives an empty text.
  if (pNode && pNode->GetChildCnt() > 0 && pNode->GetChild(0)->GetNodeType() == CNodeOb::NODE_TEXT)
    s = pNode->GetChild(0)->EleName();
  return s;
}

// The n-th child element of that name (from 0), or null.
CNodeOb* NthChild(const CNodeOb* pNode, const CString& strName, int n) {
  if (pNode == nullptr) return nullptr;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* c = pNode->GetChild(i);
    // The decrement comes last in the condition, so n counts down on matching elements only. With
    // children 予備, 図面名, 予備 and n = 1, the first match lowers n to 0, 図面名 leaves it alone, and the
    // third child is returned.
    if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->EleName() == strName && n-- == 0) return c;
  }
  return nullptr;
}

CNodeOb* ChildElement(const CNodeOb* pNode, const char* pszName) { return NthChild(pNode, pszName, 0); }

// An element field read by name from the n-th child of that name.
CElement* ReadElement(const CNodeOb* pNode, const CString& strName, int n = 0) {
  CNodeOb* c = NthChild(pNode, strName, n);
  // A missing child gives an element with the name, an empty text and rank 0 instead of null, so a
  // record read from a tree has its table's fields filled when it is written.
  return c ? new CElement(strName, NodeText(c), c->Rank()) : new CElement(strName, "", 0);
}

}  // namespace

// Null entries are harmless to delete. An object must not be in the array twice or be held
// elsewhere too, which ReadRef ensures for loaded arrays by reading back-references as null.
void LgcFreeArray(CObArray* pArray) {
  if (pArray == nullptr) return;
  for (INT_PTR i = 0; i < pArray->GetSize(); ++i) delete pArray->GetAt(i);
  delete pArray;
}

CDataManage* LgcReadArchive(CArchive& ar) {
  Loader loader;
  loader.ar = &ar;
  // The previous pointer is put back on both ways out. Otherwise t_loader would go on pointing to
  // this function's local loader after it has returned.
  Loader* pSaved = t_loader;
  t_loader = &loader;
  CObject* pOb = nullptr;
  try {
    pOb = ReadRef(ar, RUNTIME_CLASS(CDataManage));
  } catch (...) {
    t_loader = pSaved;
    throw;
  }
  t_loader = pSaved;
  // The file is one new object: a null reference is no archive.
  if (pOb == nullptr) Refuse(ar, CArchiveException::badIndex);
  return static_cast<CDataManage*>(pOb);
}

// ---------------------------------------------------------------------------
// CElement

IMPLEMENT_SERIAL(CElement, CObject, 1)

void CElement::Serialize(CArchive& ar) {
  // Both branches must name the fields in the same order and with the same types, since the stream
  // carries no field names.
  if (ar.IsStoring()) {
    ar << m_strName << m_strText << (LONG)m_nRank;
  } else {
    LONG n;
    ar >> m_strName >> m_strText >> n;
    m_nRank = (int)n;
  }
}

// A lone element (an array item) adds itself as an element with its text.
void CElement::MakeObTree(CNodeOb* pParent) {
  if (pParent) AddElement(pParent, this);
}

void CElement::ReadObTree(CNodeOb* pNode) {
  m_strName.Empty();
  m_strText.Empty();
  m_nRank = 0;
  if (pNode == nullptr) return;
  m_strName = pNode->EleName();
  m_strText = NodeText(pNode);
  m_nRank = pNode->Rank();
}

// ---------------------------------------------------------------------------
// CLgcRecord

CLgcRecord::CLgcRecord(const char* const* ppszNames, int nCount) : m_aFields((size_t)nCount, nullptr), m_ppszNames(ppszNames) {}

// While a destructor runs, a virtual call no longer reaches derived classes, so this frees the
// record's own elements alone. A derived class with further fields has to free them in its own
// destructor.
CLgcRecord::~CLgcRecord() { CLgcRecord::Clear(); }

void CLgcRecord::Clear() {
  FreeElement(m_pItem);
  for (CElement*& e : m_aFields) FreeElement(e);
}

void CLgcRecord::SerializeFields(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, m_pItem);
    for (CElement* e : m_aFields) Store(ar, e);
  } else {
    // This call is virtual and also empties the object fields of the derived class. Derived
    // Serialize methods therefore call SerializeFields first and load their own fields afterwards.
    Clear();
    Load(ar, m_pItem);
    for (CElement*& e : m_aFields) Load(ar, e);
  }
}

void CLgcRecord::Serialize(CArchive& ar) { SerializeFields(ar); }

CNodeOb* CLgcRecord::MakeFields(CNodeOb* pParent) {
  // Null tells the derived MakeObTree methods to add nothing further. A record read from a null
  // node has no item, so it leaves no trace in the tree.
  if (pParent == nullptr || m_pItem == nullptr || m_pItem->m_strName.IsEmpty()) return nullptr;
  CNodeOb* pNode = pParent->AddChild(m_pItem->m_strName);
  for (CElement* e : m_aFields) AddElement(pNode, e);
  return pNode;
}

void CLgcRecord::MakeObTree(CNodeOb* pParent) { MakeFields(pParent); }

void CLgcRecord::ReadFields(CNodeOb* pNode) {
  // The pointers are overwritten without a delete, so callers run Clear first.
  m_pItem = new CElement(pNode->EleName(), "", kItemRank);
  // Repeated names (the reserve fields) take their children in turn.
  std::map<std::string, int> seen;
  for (size_t i = 0; i < m_aFields.size(); ++i) {
    const char* name = m_ppszNames[i];
    // For COther the fields 2, 3 and 4 are all named 予備; the counter gives them 0, 1 and 2 and so
    // three different children. Without it all three would take the first child's text.
    m_aFields[i] = ReadElement(pNode, name, seen[name]++);
  }
}

void CLgcRecord::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode) ReadFields(pNode);
}

#define IMPLEMENT_LGC_RECORD(cls, names) \
  IMPLEMENT_SERIAL(cls, CObject, 1)      \
  cls::cls() : CLgcRecord(names, Count(names)) {}

// The schema number 1 set by the macro is the one ReadRef compares with the stream; raising it
// makes archives written with 1 fail to load.
IMPLEMENT_LGC_RECORD(COther, kOtherNames)
IMPLEMENT_LGC_RECORD(CBasePointInfo, kBasePointNames)
IMPLEMENT_LGC_RECORD(CDrawOther, kDrawOtherNames)
IMPLEMENT_LGC_RECORD(CDrawPlaceInfo, kPlaceNames)
IMPLEMENT_LGC_RECORD(COutDrawFile, kOutFileNames)

// ---------------------------------------------------------------------------
// COutDrawFile

namespace {
// Full-width letters of the life cycle and their half-width values.
const char* const kLifeCycle[][2] = {{"Ｃ", "C"}, {"Ｄ", "D"}, {"Ｓ", "S"}, {"Ｍ", "M"}};
}  // namespace

void COutDrawFile::MakeObTree(CNodeOb* pParent) {
  // The setting gets no node of its own. It needs the drawing's file name element to exist
  // already, which is why CDrawFileInfo adds its fields before it calls this.
  CNodeOb* pFileName = ChildElement(pParent, "図面ファイル名");
  if (pFileName == nullptr) return;
  CString strLife;
  if (m_aFields[0] && m_aFields[0]->m_strText.GetLength() >= 2)
    for (const auto& l : kLifeCycle)
      if (std::strncmp(m_aFields[0]->m_strText, l[0], 2) == 0) strLife = l[1];
  pFileName->AddAtt("ライフサイクル", strLife);
  for (int i = 1; i < 4; ++i)
    if (m_aFields[(size_t)i]) pFileName->AddAtt(kOutFileNames[i], m_aFields[(size_t)i]->m_strText);
}

bool COutDrawFile::ReadFileNameAtts(CNodeOb* pDrawing) {
  Clear();
  CNodeOb* pFileName = ChildElement(pDrawing, "図面ファイル名");
  if (pFileName == nullptr) return false;
  CString values[4];
  bool bAny = false;
  // The call stands before the || so that all four attributes are read; with bAny first, the ones
  // after the first hit would be skipped and stay empty.
  for (int i = 0; i < 4; ++i) bAny = pFileName->GetAttValue(kOutFileNames[i], &values[i]) || bAny;
  if (!bAny) return false;
  // Turns the half-width letter back into the full-width one the archive uses. A value outside the
  // table is kept as it is.
  for (const auto& l : kLifeCycle)
    if (values[0] == l[1]) values[0] = l[0];
  m_pItem = new CElement("出力ファイル名の設定", "", kItemRank);
  for (int i = 0; i < 4; ++i) m_aFields[(size_t)i] = new CElement(kOutFileNames[i], values[i], 0);
  return true;
}

// ---------------------------------------------------------------------------
// COrgFileInfo

IMPLEMENT_SERIAL(COrgFileInfo, CObject, 1)

COrgFileInfo::COrgFileInfo() : CLgcRecord(kOrgFileNames, Count(kOrgFileNames)) {}

// Frees just the path; the base destructor that runs next frees the item and the fields.
COrgFileInfo::~COrgFileInfo() { FreeElement(m_pFilePath); }

void COrgFileInfo::Clear() {
  CLgcRecord::Clear();
  FreeElement(m_pFilePath);
}

void COrgFileInfo::Serialize(CArchive& ar) {
  SerializeFields(ar);
  if (ar.IsStoring())
    Store(ar, m_pFilePath);
  else
    Load(ar, m_pFilePath);
}

void COrgFileInfo::MakeObTree(CNodeOb* pParent) {
  CNodeOb* pNode = MakeFields(pParent);
  if (pNode && m_pFilePath) pNode->AddChild(CString(kFilePath), m_pFilePath->m_strText);
}

void COrgFileInfo::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode == nullptr) return;
  // The first two names begin with the name of the binder (the record's
  // parent's element).
  CString strBinder;
  if (pNode->GetParentPtr() && pNode->GetParentPtr()->GetParentPtr())
    strBinder = pNode->GetParentPtr()->GetParentPtr()->EleName();
  m_pItem = new CElement(pNode->EleName(), "", kItemRank);
  // ReadFields cannot be used because these names depend on the place in the tree. For an entry in
  // a record of the binder 打合せ簿 the name sought is 打合せ簿オリジナルファイル名. A node without a grandparent is
  // searched for the bare name.
  m_aFields[0] = ReadElement(pNode, strBinder + kOrgFileNames[0]);
  m_aFields[1] = ReadElement(pNode, strBinder + kOrgFileNames[1]);
  m_aFields[2] = ReadElement(pNode, kOrgFileNames[2]);
  // The path of the entry, where today's trees keep it.
  if (ChildElement(pNode, kFilePath)) m_pFilePath = ReadElement(pNode, kFilePath);
}

// ---------------------------------------------------------------------------
// CLgcPaper: meeting records, plans and other documents

IMPLEMENT_SERIAL(CMeetData, CObject, 1)
IMPLEMENT_SERIAL(CPlanData, CObject, 1)
IMPLEMENT_SERIAL(COtherData, CObject, 1)
CMeetData::CMeetData() : CLgcPaper(kMeetNames, Count(kMeetNames)) {}
CPlanData::CPlanData() : CLgcPaper(kPlanNames, Count(kPlanNames)) {}
COtherData::COtherData() : CLgcPaper(kOtherDataNames, Count(kOtherDataNames)) {}

CLgcPaper::~CLgcPaper() {
  FreeArray(m_pOrgFiles);
  Free(m_pOther);
}

void CLgcPaper::Clear() {
  CLgcRecord::Clear();
  FreeArray(m_pOrgFiles);
  Free(m_pOther);
}

void CLgcPaper::Serialize(CArchive& ar) {
  SerializeFields(ar);
  if (ar.IsStoring()) {
    Store(ar, m_pOrgFiles);
    Store(ar, m_pOther);
  } else {
    Load(ar, m_pOrgFiles);
    Load(ar, m_pOther);
  }
}

void CLgcPaper::MakeObTree(CNodeOb* pParent) {
  CNodeOb* pNode = MakeFields(pParent);
  if (pNode == nullptr) return;
  // The cast gives null for null entries, such as those a back-reference leaves, and for objects
  // outside the archive classes; both are passed over.
  if (m_pOrgFiles)
    for (INT_PTR i = 0; i < m_pOrgFiles->GetSize(); ++i)
      if (CLgcObject* p = dynamic_cast<CLgcObject*>(m_pOrgFiles->GetAt(i))) p->MakeObTree(pNode);
  if (m_pOther) m_pOther->MakeObTree(pNode);
}

void CLgcPaper::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode == nullptr) return;
  ReadFields(pNode);
  m_pOrgFiles = new CObArray;
  for (int i = 0; CNodeOb* c = NthChild(pNode, "オリジナルファイル情報", i); ++i) {
    COrgFileInfo* p = new COrgFileInfo;
    // The array takes the object before it is filled, so it already has an owner if the reading
    // throws.
    m_pOrgFiles->Add(p);
    p->ReadObTree(c);
  }
  m_pOther = new COther;
  // Without that child the COther object exists but is empty: it is stored as an object with null
  // fields, not as a null reference.
  m_pOther->ReadObTree(ChildElement(pNode, "その他"));
}

// ---------------------------------------------------------------------------
// CDrawFileInfo

IMPLEMENT_SERIAL(CDrawFileInfo, CObject, 1)

CDrawFileInfo::CDrawFileInfo() : CLgcRecord(kDrawNames, Count(kDrawNames)) {}

CDrawFileInfo::~CDrawFileInfo() { CDrawFileInfo::Clear(); }

void CDrawFileInfo::Clear() {
  CLgcRecord::Clear();
  FreeElement(m_pFilePath);
  Free(m_pPlace);
  Free(m_pBasePoint);
  Free(m_pOther);
  Free(m_pOutFile);
}

void CDrawFileInfo::Serialize(CArchive& ar) {
  SerializeFields(ar);
  if (ar.IsStoring()) {
    Store(ar, m_pFilePath);
    Store(ar, m_pPlace);
    Store(ar, m_pBasePoint);
    Store(ar, m_pOther);
    Store(ar, m_pOutFile);
  } else {
    Load(ar, m_pFilePath);
    Load(ar, m_pPlace);
    Load(ar, m_pBasePoint);
    Load(ar, m_pOther);
    Load(ar, m_pOutFile);
  }
}

void CDrawFileInfo::MakeObTree(CNodeOb* pParent) {
  CNodeOb* pNode = MakeFields(pParent);
  if (pNode == nullptr) return;
  if (m_pFilePath) pNode->AddChild(CString(kFilePath), m_pFilePath->m_strText);
  if (m_pPlace) m_pPlace->MakeObTree(pNode);
  if (m_pBasePoint) m_pBasePoint->MakeObTree(pNode);
  if (m_pOther) m_pOther->MakeObTree(pNode);
  // Comes after MakeFields because it adds attributes to the file name element created there.
  if (m_pOutFile) m_pOutFile->MakeObTree(pNode);
}

void CDrawFileInfo::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode == nullptr) return;
  ReadFields(pNode);
  // Unlike the named fields, the path stays null when the node has none, so MakeObTree does not
  // add an empty file_path. The part objects below are created in either case and left empty when
  // their node is missing.
  if (ChildElement(pNode, kFilePath)) m_pFilePath = ReadElement(pNode, kFilePath);
  m_pPlace = new CDrawPlaceInfo;
  m_pPlace->ReadObTree(ChildElement(pNode, "場所情報"));
  m_pBasePoint = new CBasePointInfo;
  m_pBasePoint->ReadObTree(ChildElement(pNode, "基準点情報"));
  m_pOther = new CDrawOther;
  m_pOther->ReadObTree(ChildElement(pNode, "その他"));
  m_pOutFile = new COutDrawFile;
  // Settings kept as child elements, else as the attributes of the file name
  // element that reading an archive gives them.
  if (CNodeOb* pOut = ChildElement(pNode, "出力ファイル名の設定"))
    m_pOutFile->ReadObTree(pOut);
  else
    m_pOutFile->ReadFileNameAtts(pNode);
}

// ---------------------------------------------------------------------------
// Binders

IMPLEMENT_SERIAL(CMeetBook, CObject, 1)
IMPLEMENT_SERIAL(CWorkPlan, CObject, 1)
IMPLEMENT_SERIAL(COtherPaper, CObject, 1)
IMPLEMENT_SERIAL(CCompleteDraw, CObject, 1)
IMPLEMENT_SERIAL(CSpecialMethod, CObject, 1)
IMPLEMENT_SERIAL(COrderDraw, CObject, 1)
CMeetBook::CMeetBook() : CLgcBinder("meet", "打合せ簿情報") {}
CWorkPlan::CWorkPlan() : CLgcBinder("plan", "施工計画書情報") {}
COtherPaper::COtherPaper() : CLgcBinder("othrs", "その他資料情報") {}
// The item name decides which class ReadItems creates. The three drawing binders share 図面情報 and
// differ in their data_name alone.
CCompleteDraw::CCompleteDraw() : CLgcBinder("drawingf", "図面情報") {}
CSpecialMethod::CSpecialMethod() : CLgcBinder("spec", "図面情報") {}
COrderDraw::COrderDraw() : CLgcBinder("drawings", "図面情報") {}

CLgcBinder::~CLgcBinder() { Clear(); }

void CLgcBinder::Clear() {
  FreeElement(m_pName);
  FreeArray(m_pItems);
}

void CLgcBinder::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, m_pName);
    Store(ar, m_pItems);
  } else {
    Clear();
    Load(ar, m_pName);
    Load(ar, m_pItems);
  }
}

CString CLgcBinder::NodeName() const { return m_pName ? m_pName->m_strName : CString(); }

// The fixed name gives this binder a node even when it has no name element, where other binders
// would add none.
CString COtherPaper::NodeName() const { return "その他資料"; }

void CLgcBinder::MakeObTree(CNodeOb* pParent) {
  CString strName = NodeName();
  if (pParent == nullptr || strName.IsEmpty()) return;
  CNodeOb* pNode = pParent->AddChild(strName);
  pNode->AddAtt("data_name", m_pszDataName);
  // Items may be binders themselves: the CSpecialMethod held by a COrderDraw adds its node inside
  // the node made here.
  if (m_pItems)
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i)
      if (CLgcObject* p = dynamic_cast<CLgcObject*>(m_pItems->GetAt(i))) p->MakeObTree(pNode);
}

void CLgcBinder::ReadItems(CNodeOb* pNode) {
  // The caller must have created m_pItems. Children with other element names are passed over, and
  // the items keep the order of the tree.
  for (int i = 0; CNodeOb* c = NthChild(pNode, m_pszItemName, i); ++i) {
    CLgcObject* p;
    if (std::strcmp(m_pszItemName, "打合せ簿情報") == 0)
      p = new CMeetData;
    else if (std::strcmp(m_pszItemName, "施工計画書情報") == 0)
      p = new CPlanData;
    else if (std::strcmp(m_pszItemName, "その他資料情報") == 0)
      p = new COtherData;
    else
      p = new CDrawFileInfo;
    m_pItems->Add(p);
    p->ReadObTree(c);
  }
}

void CLgcBinder::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode == nullptr) return;
  m_pName = new CElement(pNode->EleName(), "", kItemRank);
  m_pItems = new CObArray;
  ReadItems(pNode);
}

void COrderDraw::ReadObTree(CNodeOb* pNode) {
  Clear();
  if (pNode == nullptr) return;
  m_pName = new CElement(pNode->EleName(), "", kItemRank);
  m_pItems = new CObArray;
  // The 特記仕様書 entries come first. The archive keeps them inside
  // the ordered drawings; today's tree keeps them beside it (under either of
  // its two names), and they go back to the archive's place.
  CSpecialMethod* pSpec = new CSpecialMethod;
  // The entry is added even when no node is found below. It then has no name, so it is stored as
  // an empty binder but adds no node in MakeObTree.
  m_pItems->Add(pSpec);
  CNodeOb* pSpecNode = ChildElement(pNode, "特記仕様書");
  if (pSpecNode == nullptr && pNode->GetParentPtr()) {
    pSpecNode = ChildElement(pNode->GetParentPtr(), "特記仕様書");
    if (pSpecNode == nullptr) pSpecNode = ChildElement(pNode->GetParentPtr(), "特別仕様書");
  }
  pSpec->ReadObTree(pSpecNode);
  // Entries found under 特別仕様書 get the archive's name, so both spellings are stored alike.
  if (pSpecNode && pSpec->m_pName) pSpec->m_pName->m_strName = "特記仕様書";
  ReadItems(pNode);
}

// ---------------------------------------------------------------------------
// CConstData

IMPLEMENT_SERIAL(CConstData, CObject, 1)

namespace {
const char kFlag1[] = "％";  // check flag 1
const char kFlag2[] = "＊";  // check flag 2
}  // namespace

CConstData::~CConstData() { Clear(); }

void CConstData::Clear() {
  FreeArray(m_pBinders);
  m_strConName.Empty();
  m_nCheckFlg = 0;
}

void CConstData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, m_pBinders);
    CString strName = m_strConName;
    // Flags other than 1 and 2 have no prefix: with 3, for instance, the plain name is written and
    // the flag is not kept.
    if (m_nCheckFlg == 1)
      strName = CString(kFlag1) + m_strConName;
    else if (m_nCheckFlg == 2)
      strName = CString(kFlag2) + m_strConName;
    ar << strName;
  } else {
    Clear();
    Load(ar, m_pBinders);
    CString strName;
    ar >> strName;
    m_nCheckFlg = 0;
    if (strName.GetLength() >= 2 && std::strncmp(strName, kFlag1, 2) == 0)
      m_nCheckFlg = 1;
    else if (strName.GetLength() >= 2 && std::strncmp(strName, kFlag2, 2) == 0)
      m_nCheckFlg = 2;
    m_strConName = m_nCheckFlg ? strName.Mid(2) : strName;
  }
}

void CConstData::MakeObTree(CNodeOb* pRoot) {
  if (pRoot == nullptr) return;
  // The given node itself becomes the root and is renamed. Name and flag go under manage_info and
  // the binders under 完成図書データ, the places ReadObTree looks in.
  pRoot->SetEleName("dlvdata");
  CNodeOb* pInfo = pRoot->AddChild("manage_info");
  pInfo->AddChild(CString("con_name"), m_strConName);
  CString strFlag;
  strFlag.Format("%d", m_nCheckFlg);
  pInfo->AddChild(CString("check_flg"), strFlag);
  CNodeOb* pData = pRoot->AddChild("完成図書データ");
  if (m_pBinders)
    for (INT_PTR i = 0; i < m_pBinders->GetSize(); ++i)
      if (CLgcObject* p = dynamic_cast<CLgcObject*>(m_pBinders->GetAt(i))) p->MakeObTree(pData);
}

void CConstData::ReadObTree(CNodeOb* pRoot) {
  Clear();
  if (pRoot == nullptr) return;
  CNodeOb* pInfo = ChildElement(pRoot, "manage_info");
  // A missing manage_info needs no test: ChildElement returns null for a null node and NodeText
  // turns that into an empty text.
  m_strConName = NodeText(ChildElement(pInfo, "con_name"));
  CString strFlag = NodeText(ChildElement(pInfo, "check_flg"));
  char* end = nullptr;
  long n = std::strtol(strFlag, &end, 10);
  // The whole text has to be a number: "2" gives 2, while "2x" and an empty text give 0. The range
  // test keeps the cast from cutting off a long that is wider than int.
  m_nCheckFlg = (!strFlag.IsEmpty() && end && *end == '\0' && n >= INT_MIN && n <= INT_MAX) ? (int)n : 0;
  m_pBinders = new CObArray;
  CNodeOb* pData = ChildElement(pRoot, "完成図書データ");
  if (pData == nullptr) return;
  struct {
    CLgcObject* p;
    const char* name;
  } binders[] = {{new COrderDraw, "発注図面"},
                 {new CMeetBook, "打合せ簿"},
                 {new CWorkPlan, "施工計画書"},
                 {new CCompleteDraw, "完成図面"},
                 {new COtherPaper, "その他資料"}};
  // All five are handed to the array before the first is read, so none is left without an owner if
  // a read throws. Their order here is the order in the archive, and a binder whose node is
  // missing is kept as an empty object.
  for (auto& b : binders) m_pBinders->Add(b.p);
  for (auto& b : binders) b.p->ReadObTree(ChildElement(pData, b.name));
}

// ---------------------------------------------------------------------------
// CDataManage

IMPLEMENT_SERIAL(CDataManage, CObject, 1)

CDataManage::~CDataManage() { Free(m_pConstData); }

void CDataManage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, m_pConstData);
  } else {
    // The old construction is deleted first because Load would overwrite the pointer. A null
    // reference in the stream leaves the object without one, and MakeObTree then adds nothing.
    Free(m_pConstData);
    Load(ar, m_pConstData);
  }
}

void CDataManage::MakeObTree(CNodeOb* pParent) {
  if (m_pConstData) m_pConstData->MakeObTree(pParent);
}

void CDataManage::ReadObTree(CNodeOb* pNode) {
  Free(m_pConstData);
  if (pNode == nullptr) return;
  m_pConstData = new CConstData;
  m_pConstData->ReadObTree(pNode);
}
