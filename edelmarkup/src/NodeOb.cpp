#include "NodeOb.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "TokenEx.h"

// ---------------------------------------------------------------------------
// CNodeVec

CNodeVec::~CNodeVec() {
  if (m_cap > 1) std::free(m_many);
}

void CNodeVec::release() {
  if (m_cap > 1) std::free(m_many);
  m_one = nullptr;
  m_size = 0;
  m_cap = 1;
}

void CNodeVec::Grow(size_t need) {
  size_t cap = std::max<size_t>({need, static_cast<size_t>(m_cap) * 2, 4});
  auto* p = static_cast<CNodeOb**>(std::malloc(cap * sizeof(CNodeOb*)));
  if (!p) throw std::bad_alloc();
  CNodeOb** old = begin();
  if (m_size) std::memcpy(p, old, m_size * sizeof(CNodeOb*));
  if (m_cap > 1) std::free(m_many);
  m_many = p;
  m_cap = static_cast<uint32_t>(cap);
}

void CNodeVec::reserve(size_t n) {
  if (n > m_cap) Grow(n);
}

void CNodeVec::push_back(CNodeOb* p) {
  if (m_size == m_cap) Grow(m_size + 1);
  begin()[m_size++] = p;
}

CNodeOb** CNodeVec::insert(CNodeOb** pos, CNodeOb* p) {
  size_t i = static_cast<size_t>(pos - begin());
  if (m_size == m_cap) Grow(m_size + 1);
  CNodeOb** b = begin();
  std::memmove(b + i + 1, b + i, (m_size - i) * sizeof(CNodeOb*));
  b[i] = p;
  ++m_size;
  return b + i;
}

CNodeOb** CNodeVec::erase(CNodeOb** pos) {
  CNodeOb** b = begin();
  size_t i = static_cast<size_t>(pos - b);
  std::memmove(b + i, b + i + 1, (m_size - i - 1) * sizeof(CNodeOb*));
  --m_size;
  return b + i;
}

// ---------------------------------------------------------------------------
// CNodeList

CNodeList::CNodeList(int nFreeFlg) { m_items.SetTag(nFreeFlg); }

CNodeList::~CNodeList() {
  if (m_items.Tag())
    for (CNodeOb* p : m_items) delete p;
}

POSITION CNodeList::AddTail(CNodeOb* pNode) {
  if (!pNode) return nullptr;
  m_items.push_back(pNode);
  return ToPos(m_items.size() - 1);
}

POSITION CNodeList::AddHead(CNodeOb* pNode) {
  if (!pNode) return nullptr;
  m_items.insert(m_items.begin(), pNode);
  return ToPos(0);
}

POSITION CNodeList::InsertBefore(POSITION pos, CNodeOb* pNode) {
  if (!pNode) return nullptr;
  if (!pos) return AddHead(pNode);
  size_t i = std::min(FromPos(pos), m_items.size());
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), pNode);
  return ToPos(i);
}

CNodeOb* CNodeList::GetObjectA(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return m_items[static_cast<size_t>(nIndex)];
}

int CNodeList::GetElement(const char* pszName) const {
  if (!pszName || !*pszName) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->EleName() == pszName) return static_cast<int>(i);
  return -1;
}

int CNodeList::GetElement(const CNodeOb* pNode) const {
  if (!pNode) return -1;
  auto it = std::find(m_items.begin(), m_items.end(), pNode);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

CNodeOb* CNodeList::GetElementPtr(const char* pszName) const {
  int i = GetElement(pszName);
  return i < 0 ? nullptr : m_items[static_cast<size_t>(i)];
}

void CNodeList::RemoveAt(int nIndex, int nDestroy) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  CNodeOb* p = m_items[static_cast<size_t>(nIndex)];
  if (nDestroy == 1) delete p;
  m_items.erase(m_items.begin() + nIndex);
}

void CNodeList::RemoveAt(POSITION pos, int nDestroy) {
  if (!pos) return;
  RemoveAt(static_cast<int>(FromPos(pos)), nDestroy);
}

void CNodeList::RemoveAll(int nDestroy) {
  if (nDestroy == 1)
    for (CNodeOb* p : m_items) delete p;
  m_items.clear();
}

POSITION CNodeList::GetHeadPosition() const { return m_items.empty() ? nullptr : ToPos(0); }
POSITION CNodeList::GetTailPosition() const { return m_items.empty() ? nullptr : ToPos(m_items.size() - 1); }

CNodeOb* CNodeList::GetNext(POSITION& pos) const {
  size_t i = FromPos(pos);
  CNodeOb* p = m_items[i];
  pos = (i + 1 < m_items.size()) ? ToPos(i + 1) : nullptr;
  return p;
}

CNodeOb* CNodeList::GetPrev(POSITION& pos) const {
  size_t i = FromPos(pos);
  CNodeOb* p = m_items[i];
  pos = i > 0 ? ToPos(i - 1) : nullptr;
  return p;
}

CNodeOb* CNodeList::GetAt(POSITION pos) const { return pos ? m_items[FromPos(pos)] : nullptr; }

POSITION CNodeList::FindIndex(int nIndex) const {
  return (nIndex < 0 || nIndex >= GetSize()) ? nullptr : ToPos(static_cast<size_t>(nIndex));
}

POSITION CNodeList::Find(const CNodeOb* pNode) const {
  int i = GetElement(pNode);
  return i < 0 ? nullptr : ToPos(static_cast<size_t>(i));
}

// ---------------------------------------------------------------------------
// CNodeOb: construction and identity

static_assert(sizeof(CNodeOb) <= 72, "a node keeps to 72 bytes");

// ---------------------------------------------------------------------------
// CNodeOb: where nodes are placed
//
// Reading a large document makes a node for every element and text; taken
// one by one from the heap they cost more than the parse (each a fresh
// block, each first touch of new memory a page fault).  Nodes are placed
// instead in chunks of node-sized places: the first chunks small, then
// 2 MB ones aligned so that the system may back them with large pages.  A
// freed place goes on a list of free places and is taken by the next node;
// chunks are never given back.  Each thread keeps its own list without a
// lock; a thread that has freed many (a tree read on one thread and freed
// on another) or that ends hands its places to the others.  Under the
// address sanitizer every node comes from the heap, so that it sees each.

#if defined(__SANITIZE_ADDRESS__)
#define NODEOB_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODEOB_HEAP_ONLY 1
#endif
#endif

namespace {

constexpr size_t kNodePlace = sizeof(CNodeOb);
static_assert(kNodePlace % alignof(CNodeOb) == 0, "places follow each other aligned");
// Attribute lists, one for each element with attributes, are placed the
// same way, in chunks of their own.
constexpr size_t kListPlace = sizeof(CNodeList);
static_assert(kListPlace % alignof(CNodeList) == 0, "places follow each other aligned");

struct FreePlace {
  FreePlace* next;
};

// A run of free places: a list with its last entry and its length.
struct PlaceList {
  FreePlace* head = nullptr;
  FreePlace* tail = nullptr;
  size_t count = 0;

  void Push(void* p) {
    auto* f = static_cast<FreePlace*>(p);
    f->next = head;
    head = f;
    if (!tail) tail = f;
    ++count;
  }
  void* Pop() {
    FreePlace* f = head;
    head = f->next;
    if (!head) tail = nullptr;
    --count;
    return f;
  }
  // Moves every place of other to this list.
  void Take(PlaceList& other) {
    if (!other.head) return;
    other.tail->next = head;
    if (!tail) tail = other.tail;
    head = other.head;
    count += other.count;
    other = PlaceList();
  }
};

// Places handed over by threads, and the unused ends of the chunks of
// threads that ended.
struct SharedPlaces {
  std::mutex lock;
  PlaceList free;
  std::vector<std::pair<char*, char*>> ends;
};

template <size_t kPlace>
SharedPlaces& Shared() {
  // Never destroyed: nodes may still be freed while the program ends.
  static SharedPlaces* s = new SharedPlaces;
  return *s;
}

constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLargeChunk = 2 * 1024 * 1024;
// A thread holding this many free places hands them over.
constexpr size_t kHandOver = 64 * 1024;

char* MapChunk(size_t size) {
  if (size < kLargeChunk) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(p);
  }
  // Twice the size, cut down to a chunk on a chunk boundary.
  void* p = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(p);
  uintptr_t aligned = (start + size - 1) & ~(static_cast<uintptr_t>(size) - 1);
  if (aligned > start) munmap(p, aligned - start);
  if (aligned + size < start + 2 * size) munmap(reinterpret_cast<void*>(aligned + size), start + 2 * size - aligned - size);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

template <size_t kPlace>
struct ThreadPlaces {
  PlaceList spare;
  char* next = nullptr;  // the unused rest of the current chunk
  char* end = nullptr;
  size_t chunk = 0;  // size of the last chunk taken

  ~ThreadPlaces() {
    SharedPlaces& shared = Shared<kPlace>();
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.free.Take(spare);
    if (static_cast<size_t>(end - next) >= kPlace) shared.ends.emplace_back(next, end);
    next = end = nullptr;
  }

  void* Refill() {
    {
      SharedPlaces& shared = Shared<kPlace>();
      std::lock_guard<std::mutex> hold(shared.lock);
      if (shared.free.head) {
        spare.Take(shared.free);
        return spare.Pop();
      }
      if (!shared.ends.empty()) {
        next = shared.ends.back().first;
        end = shared.ends.back().second;
        shared.ends.pop_back();
        return Carve();
      }
    }
    chunk = chunk == 0 ? kFirstChunk : std::min(chunk * 2, kLargeChunk);
    next = MapChunk(chunk);
    end = next + chunk;
    return Carve();
  }

  void* Carve() {
    char* p = next;
    next += kPlace;
    return p;
  }

  void HandOver() {
    SharedPlaces& shared = Shared<kPlace>();
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.free.Take(spare);
  }
};

template <size_t kPlace>
thread_local ThreadPlaces<kPlace> t_places;

template <size_t kPlace>
void* TakePlace() {
  ThreadPlaces<kPlace>& t = t_places<kPlace>;
  if (t.spare.head) return t.spare.Pop();
  if (static_cast<size_t>(t.end - t.next) >= kPlace) return t.Carve();
  return t.Refill();
}

template <size_t kPlace>
void GivePlace(void* p) {
  ThreadPlaces<kPlace>& t = t_places<kPlace>;
  t.spare.Push(p);
  if (t.spare.count >= kHandOver) t.HandOver();
}

// The placing operators of a class whose objects take kPlace bytes; a
// larger object of a derived class comes from the heap.
template <size_t kPlace>
void* NewPlaced(size_t nSize) {
#ifndef NODEOB_HEAP_ONLY
  if (nSize == kPlace) return TakePlace<kPlace>();
#endif
  return ::operator new(nSize);
}

template <size_t kPlace>
void DeletePlaced(void* p, size_t nSize) {
  if (!p) return;
#ifndef NODEOB_HEAP_ONLY
  if (nSize == kPlace) return GivePlace<kPlace>(p);
#endif
  ::operator delete(p);
}

}  // namespace

void* CNodeOb::operator new(size_t nSize) { return NewPlaced<kNodePlace>(nSize); }
void CNodeOb::operator delete(void* p, size_t nSize) { DeletePlaced<kNodePlace>(p, nSize); }
void* CNodeList::operator new(size_t nSize) { return NewPlaced<kListPlace>(nSize); }
void CNodeList::operator delete(void* p, size_t nSize) { DeletePlaced<kListPlace>(p, nSize); }

CNodeOb::CNodeOb() : m_strName(), m_nNodeType(NODE_ELEMENT), m_bShared(0) {}
CNodeOb::CNodeOb(CNodeOb* pParent) : m_strName(), m_pParent(pParent), m_nNodeType(NODE_ELEMENT), m_bShared(0) {}
CNodeOb::CNodeOb(CString strName, CNodeOb* pParent)
    : m_strName(), m_pParent(pParent), m_nNodeType(NODE_ELEMENT), m_bShared(0) {
  SetName(std::move(strName), true);
}

CNodeOb::~CNodeOb() {
  delete m_pAtts;
  ReleaseName();
}

// ---------------------------------------------------------------------------
// CNodeOb: shared names
//
// A tree of a million nodes holds a few hundred different element names:
// each node copying its name cost a block of the heap per node, to make, to
// touch and to free. The names are kept once instead, in a table that lives
// as long as the program (a name handed out is never freed, so a node may
// outlive any reader or thread). The table takes names up to a length and a
// count: a document of endless different names gets its further names
// copied, as before, rather than growing the table without end. Each thread
// looks names up in its own copy of the table first, without the lock.

namespace {

constexpr size_t kMaxSharedNames = 16384;
constexpr size_t kMaxSharedLength = 128;

struct NameTable {
  std::mutex lock;
  std::unordered_map<std::string_view, const CString*> names;  // keys view the names' own text
};

NameTable& Names() {
  static NameTable* t = new NameTable;  // never destroyed: nodes hold its names to the end
  return *t;
}

// In front of it, the names found last, by a quick mix of the length and
// the first and last bytes (names of a document differ mostly at their
// ends: "...X座標", "...Y座標", no="1", no="2"): most look-ups are that
// mix and a comparison of the text, without hashing it whole.
constexpr size_t kRecentNames = 512;

struct ThreadNames {
  std::unordered_map<std::string_view, const CString*> names;
  const CString* recent[kRecentNames] = {};
};
thread_local ThreadNames t_names;

size_t RecentSlot(const char* p, size_t n) {
  uint64_t head = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
  } else {
    std::memcpy(&head, p, n);
  }
  uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
  return static_cast<size_t>(h >> 40) % kRecentNames;
}

}  // namespace

const CString* CNodeOb::SharedName(const char* p, size_t n) {
  if (n == 0 || n > kMaxSharedLength) return nullptr;
  ThreadNames& t = t_names;
  const CString*& r = t.recent[RecentSlot(p, n)];
  if (r && static_cast<size_t>(r->GetLength()) == n && std::memcmp(static_cast<LPCTSTR>(*r), p, n) == 0) return r;
  const std::string_view key(p, n);
  auto& local = t.names;
  auto it = local.find(key);
  if (it != local.end()) {
    r = it->second;
    return it->second;
  }
  const CString* name;
  {
    NameTable& table = Names();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.names.find(key);
    if (found != table.names.end()) {
      name = found->second;
    } else {
      if (table.names.size() >= kMaxSharedNames) return nullptr;
      name = new CString(p, static_cast<int>(n));
      table.names.emplace(std::string_view(static_cast<LPCTSTR>(*name), n), name);
    }
  }
  local.emplace(std::string_view(static_cast<LPCTSTR>(*name), n), name);
  r = name;
  return name;
}

void CNodeOb::ReleaseName() {
  if (!m_bShared) m_strName.~CString();
}

void CNodeOb::SetShared(const CString* pName) {
  ReleaseName();
  m_pShared = pName;
  m_bShared = 1;
}

void CNodeOb::SetName(CString strName, bool bShare) {
  if (bShare) {
    if (const CString* p = SharedName(strName, static_cast<size_t>(strName.GetLength()))) return SetShared(p);
  }
  if (m_bShared) {
    new (&m_strName) CString(std::move(strName));
    m_bShared = 0;
  } else {
    m_strName = std::move(strName);
  }
}

void CNodeOb::InitName(const char* p, size_t n) {
  if (const CString* s = SharedName(p, n)) return SetShared(s);
  SetName(CString(p, static_cast<int>(n)), false);
}

void CNodeOb::SetEleName(CString strName) { SetName(std::move(strName), m_nNodeType != NODE_TEXT); }

void CNodeOb::SetEleName(const char* pszName) {
  if (!pszName || IS_INTRESOURCE(pszName) || m_nNodeType == NODE_TEXT) return SetEleName(CString(pszName));
  InitName(pszName, std::strlen(pszName));
}

CString CNodeOb::GetEleName(int bWithAtt) const {
  if (!bWithAtt) return EleName();
  CString s = EleName();
  s += ' ';
  if (m_pAtts)
    for (CNodeOb* a : m_pAtts->Items()) {
      s += a->EleName();
      s += ' ';
    }
  s.TrimRight();
  return s;
}

void CNodeOb::SetNodeData(unsigned long ulData, int bRecursive) {
  m_nNodeData = static_cast<uint32_t>(ulData);
  if (bRecursive && !m_children.IsEmpty())
    for (CNodeOb* c : m_children.Items()) c->SetNodeData(ulData, bRecursive);
}

void CNodeOb::FindDataNode(unsigned long ulData, CNodeList* pList) {
  if (!pList) return;
  if (m_nNodeData == static_cast<uint32_t>(ulData)) pList->AddTail(this);
  if (!m_children.IsEmpty())
    for (CNodeOb* c : m_children.Items()) c->FindDataNode(ulData, pList);
}

// ---------------------------------------------------------------------------
// Adding children

CNodeList* CNodeOb::Children() { return &m_children; }

CNodeOb* CNodeOb::AppendChild(CNodeOb* pNode) {
  Children()->Items().push_back(pNode);
  pNode->m_pParent = this;
  return pNode;
}

CNodeOb* CNodeOb::AddChild(CNodeOb* pNode) {
  if (!pNode) return nullptr;
  return AppendChild(pNode);
}

CNodeOb* CNodeOb::AddChild() { return AppendChild(new CNodeOb(this)); }

CNodeOb* CNodeOb::AddChild(CString strName) { return AppendChild(new CNodeOb(std::move(strName), this)); }

CNodeOb* CNodeOb::AddChild(const char* pszName) {
  if (!pszName || IS_INTRESOURCE(pszName)) return AddChild(CString(pszName));
  return AddElement(pszName, std::strlen(pszName));
}

CNodeOb* CNodeOb::AddElement(const char* pName, size_t nLen) {
  CNodeOb* p = new CNodeOb(this);
  p->InitName(pName, nLen);
  return AppendChild(p);
}

CNodeOb* CNodeOb::AddChild(CString strName, UINT nNodeType) {
  // A text is the node's own; names are shared.
  CNodeOb* p = new CNodeOb(this);
  p->SetNodeType(nNodeType);
  p->SetName(std::move(strName), nNodeType != NODE_TEXT);
  return AppendChild(p);
}

CNodeOb* CNodeOb::AddChild(CString strName, CString strText) {
  CNodeOb* pElement = AddChild(std::move(strName));
  if (!pElement) return nullptr;
  return pElement->AddChild(std::move(strText), static_cast<UINT>(NODE_TEXT));
}

void CNodeOb::AdoptChildren(const std::vector<CNodeOb*>& nodes) {
  if (nodes.empty()) return;
  CNodeVec& items = Children()->Items();
  items.reserve(items.size() + nodes.size());
  for (CNodeOb* p : nodes) {
    items.push_back(p);
    p->m_pParent = this;
  }
}

CNodeOb* CNodeOb::InsertChild(CNodeOb* pNode, int nIndex) {
  if (!pNode) return nullptr;
  pNode->m_pParent = this;
  if (nIndex < 0) return pNode;
  auto& items = Children()->Items();
  if (nIndex < static_cast<int>(items.size()))
    items.insert(items.begin() + nIndex, pNode);
  else
    items.push_back(pNode);
  return pNode;
}

CNodeOb* CNodeOb::InsertChild(CString strName, CString strText, int nIndex) {
  if (strName.IsEmpty() || nIndex < 0) return nullptr;
  CNodeOb* pElement = new CNodeOb(std::move(strName), this);
  pElement->m_nNodeType = NODE_ELEMENT;
  CNodeOb* pText = pElement->AddChild(std::move(strText), static_cast<UINT>(NODE_TEXT));
  InsertChild(pElement, nIndex);
  return pText;
}

// ---------------------------------------------------------------------------
// Finding children

int CNodeOb::GetChildCnt() const { return m_children.GetSize(); }

CNodeOb* CNodeOb::GetChild(int nIndex) const { return m_children.GetObjectA(nIndex); }

CNodeOb* CNodeOb::GetChild(const char* pszName) const {
  if (!pszName || !*pszName || m_children.IsEmpty()) return nullptr;
  for (CNodeOb* c : m_children.Items())
    if (c->EleName() == pszName) return c;
  return nullptr;
}

int CNodeOb::GetChildNodes(const char* pszName, CNodeList* pList) const {
  if (!pszName || !*pszName || !pList) return 0;
  pList->RemoveAll(0);
  if (!m_children.IsEmpty())
    for (CNodeOb* c : m_children.Items())
      if (c->EleName() == pszName) pList->AddTail(c);
  return pList->GetSize();
}

CNodeOb* CNodeOb::GetChildByPath(const char* pszPath) {
  if (!pszPath || !*pszPath) return nullptr;
  // The names between separators, walked in place: the lists read a path
  // for every cell. A separator is a whole character, never the second
  // byte of a double-byte one; an empty name matches nothing.
  CNodeOb* pNode = nullptr;
  std::string name;
  for (const char* p = pszPath;;) {
    const char* q = p;
    while (*q && *q != '\\') q += IsDBCSLeadByte(static_cast<BYTE>(*q)) && q[1] ? 2 : 1;
    name.assign(p, static_cast<size_t>(q - p));
    if (!pNode) {
      if (EleName() != name.c_str()) return nullptr;
      pNode = this;
    } else if (!(pNode = pNode->GetChild(name.c_str()))) {
      return nullptr;
    }
    if (!*q) return pNode;
    p = q + 1;
  }
}

CNodeOb* CNodeOb::GetChildByPathText(const char* pszPath, CString& strText) {
  strText.Empty();
  CNodeOb* pNode = GetChildByPath(pszPath);
  if (!pNode) return nullptr;
  pNode->GetChildText(&strText);
  if (pNode->Type() == 0) return pNode;
  strText.Empty();
  return nullptr;
}

int CNodeOb::GetChildNodesByPath(CString strPath, CNodeList* pList) {
  if (strPath.IsEmpty() || !pList) return 0;
  CStringArray parts;
  CTokenEx().Split(strPath, "\\", parts);
  CString strWanted = parts[parts.GetSize() - 1];
  CNodeOb* pFirst = GetChildByPath(strPath);
  if (!pFirst || !pFirst->m_pParent || parts.GetSize() < 2) return 0;
  for (CNodeOb* c : pFirst->m_pParent->m_children.Items())
    if (c->EleName() == strWanted) pList->AddTail(c);
  return pList->GetSize();
}

CNodeOb* CNodeOb::AddChildByPath(CString strPath) {
  if (strPath.IsEmpty()) return nullptr;
  CStringArray parts;
  CTokenEx().Split(strPath, "\\", parts);
  if (parts[0] != EleName()) return nullptr;
  CNodeOb* pNode = this;
  for (INT_PTR i = 1; i < parts.GetSize(); ++i) {
    bool bLast = (i == parts.GetSize() - 1);
    CNodeOb* pChild = bLast ? nullptr : pNode->GetChild(static_cast<LPCTSTR>(parts[i]));
    pNode = pChild ? pChild : pNode->AddChild(parts[i]);
  }
  return pNode;
}

int CNodeOb::GetChildText(CString* pstrText) const {
  if (!pstrText) return 0;
  pstrText->Empty();
  if (m_children.IsEmpty()) return 0;
  *pstrText = m_children.Items().front()->EleName();
  return 1;
}

int CNodeOb::GetChildText(CString strName, CString* pstrText) const {
  if (pstrText) pstrText->Empty();
  if (strName.IsEmpty() || !pstrText) return 0;
  CNodeOb* pChild = GetChild(static_cast<LPCTSTR>(strName));
  return pChild ? pChild->GetChildText(pstrText) : 0;
}

int CNodeOb::SetChildText(CString strName, CString strText) {
  if (strName.IsEmpty() || strText.IsEmpty()) return 0;
  CNodeOb* pChild = GetChild(static_cast<LPCTSTR>(strName));
  if (!pChild) return AddChild(strName, strText) ? 1 : 0;
  if (pChild->GetChildCnt() > 1) return 0;
  pChild->DelAllChild(1);
  pChild->AddChild(strText, static_cast<UINT>(NODE_TEXT));
  return 1;
}

// ---------------------------------------------------------------------------
// Cursor

void CNodeOb::SetStartPos() { m_nPos = GetChildCnt() > 0 ? 0 : -1; }
BOOL CNodeOb::HasNext() const { return m_nPos >= 0 && m_nPos < GetChildCnt(); }

CNodeOb* CNodeOb::GetNext() {
  CNodeOb* p = GetChild(m_nPos);
  ++m_nPos;
  if (m_nPos >= GetChildCnt()) m_nPos = -1;
  return p;
}

// ---------------------------------------------------------------------------
// Removing

int CNodeOb::DelChild(CNodeOb* pNode, int nDestroy) {
  if (!pNode || m_children.IsEmpty()) return 0;
  int i = m_children.GetElement(pNode);
  if (i < 0) return 0;
  m_children.RemoveAt(i, nDestroy);
  if (m_children.IsEmpty()) m_children.Items().release();
  return 1;
}

int CNodeOb::DelChild(CString strName, int nDestroy) {
  if (strName.IsEmpty() || m_children.IsEmpty()) return 0;
  int i = m_children.GetElement(static_cast<LPCTSTR>(strName));
  if (i < 0) return 0;
  m_children.RemoveAt(i, nDestroy);
  return 1;
}

int CNodeOb::DelChildren(CString strName, int nDestroy) {
  if (strName.IsEmpty() || m_children.IsEmpty()) return 0;
  int nRemoved = 0;
  for (int i = m_children.GetSize() - 1; i >= 0; --i)
    if (m_children.Items()[static_cast<size_t>(i)]->EleName() == strName) {
      m_children.RemoveAt(i, nDestroy);
      ++nRemoved;
    }
  return nRemoved ? 1 : 0;
}

int CNodeOb::DelAllChild(int nDestroy) {
  if (m_children.IsEmpty()) return 0;
  m_children.RemoveAll(nDestroy);
  m_children.Items().release();
  m_nPos = -1;
  return 1;
}

void CNodeOb::DeleteOwn() {
  if (m_pParent) m_pParent->DelChild(this, 1);
}

int CNodeOb::DelChildByPath(CString) { return 0; }

// ---------------------------------------------------------------------------
// Attributes

namespace {
// Up to this many attributes a list is looked through for a text already
// there; past it AddAtts keeps a set of the texts.
constexpr size_t kAttScanLimit = 16;
}  // namespace

CNodeOb* CNodeOb::AddAtt(CString strText) {
  if (!m_pAtts) m_pAtts = new CNodeList(1);
  for (CNodeOb* a : m_pAtts->Items())
    if (a->EleName() == strText) return nullptr;
  m_pAtts->Items().push_back(NewAtt(std::move(strText)));
  return m_pAtts->Items().back();
}

// An attribute as read or given: its text is its own (a document's values
// are mostly different from each other, and would only fill the table of
// shared names).
CNodeOb* CNodeOb::NewAtt(CString strText) {
  CNodeOb* p = new CNodeOb(this);
  p->m_nNodeType = NODE_ATTRIBUTE;
  p->SetName(std::move(strText), false);
  return p;
}

void CNodeOb::AddAtts(std::vector<CString>& texts) {
  if (texts.empty()) return;
  if (!m_pAtts) m_pAtts = new CNodeList(1);
  CNodeVec& items = m_pAtts->Items();
  const size_t total = items.size() + texts.size();
  // A short list is looked through as AddAtt does; a long one through a
  // set of the texts, so that each attribute costs the same however many
  // come before it.
  if (total <= kAttScanLimit) {
    for (CString& t : texts) AddAtt(std::move(t));
    return;
  }
  auto view = [](const CString& s) {
    return std::string_view(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
  };
  std::unordered_set<std::string_view> seen;
  seen.reserve(total);
  for (CNodeOb* a : items) seen.insert(view(a->EleName()));
  items.reserve(total);
  for (CString& t : texts) {
    if (seen.count(view(t))) continue;
    CNodeOb* p = NewAtt(std::move(t));
    items.push_back(p);
    seen.insert(view(p->EleName()));  // the node's (or the table's) text: it stays where it is
  }
}

CNodeOb* CNodeOb::AddAttValue(const char* pszName, const char* pszValue) {
  // A node with attributes may have one of the name to replace.
  if (!pszName || !pszValue || IS_INTRESOURCE(pszName) || IS_INTRESOURCE(pszValue) || (m_pAtts && !m_pAtts->IsEmpty()))
    return AddAtt(CString(pszName), CString(pszValue));
  // The attributes a program adds by the thousand (numbers of a few
  // digits) share their texts.
  const size_t nName = std::strlen(pszName), nValue = std::strlen(pszValue);
  if (!nName || !nValue) return nullptr;
  std::string text;
  text.reserve(nName + nValue + 3);
  text.append(pszName, nName).append("=\"", 2).append(pszValue, nValue).append(1, '"');
  if (!m_pAtts) m_pAtts = new CNodeList(1);
  CNodeOb* p = new CNodeOb(this);
  p->m_nNodeType = NODE_ATTRIBUTE;
  p->InitName(text.data(), text.size());
  m_pAtts->Items().push_back(p);
  return p;
}

CNodeOb* CNodeOb::AddAtt(CString strName, CString strValue) {
  if (strName.IsEmpty() || strValue.IsEmpty()) return nullptr;
  // An attribute of the name with an empty value stays: the new one is a
  // second of the name.
  CString strOld;
  if (GetAttValue(strName, &strOld)) DelAtt(strName, 1);
  // name="value", put together in one allocation (no format parsing: a
  // conversion adds tens of thousands of attributes).
  const int nName = strName.GetLength(), nValue = strValue.GetLength();
  CString strText;
  LPTSTR p = strText.GetBufferSetLength(nName + nValue + 3);
  std::memcpy(p, static_cast<LPCTSTR>(strName), static_cast<size_t>(nName));
  p[nName] = '=';
  p[nName + 1] = '"';
  std::memcpy(p + nName + 2, static_cast<LPCTSTR>(strValue), static_cast<size_t>(nValue));
  p[nName + nValue + 2] = '"';
  strText.ReleaseBuffer(nName + nValue + 3);
  return AddAtt(std::move(strText));
}

int CNodeOb::GetAttCnt() const { return m_pAtts ? m_pAtts->GetSize() : 0; }

CNodeOb* CNodeOb::GetAttOb(UINT nIndex) const {
  return m_pAtts ? m_pAtts->GetObjectA(static_cast<int>(nIndex)) : nullptr;
}

int CNodeOb::GetAtt(UINT nIndex, CString* pstrText) const {
  CNodeOb* a = GetAttOb(nIndex);
  if (!a || !pstrText) return 0;
  *pstrText = a->EleName();
  return 1;
}

namespace {
// Position of the first "=" of an attribute text, searched as whole characters.
int FindEquals(const CString& s) { return s.Find('='); }

// The index of the attribute of that name, or -1. Compared in place (an
// import numbering a tree asks this of tens of thousands of nodes): "=" is
// never the second byte of a double-byte character, so the first "=" of a
// text that starts with the name and "=" follows the name.
int FindAttIndex(const CNodeList* atts, const CString& name) {
  const int n = name.GetLength();
  if (!atts || n == 0 || name.Find('=') >= 0) return -1;
  const auto& items = atts->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    const CString& t = items[i]->EleName();
    if (t.GetLength() > n && static_cast<LPCTSTR>(t)[n] == '=' &&
        std::memcmp(static_cast<LPCTSTR>(t), static_cast<LPCTSTR>(name), static_cast<size_t>(n)) == 0)
      return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

int CNodeOb::GetAttName(UINT nIndex, CString* pstrName) const {
  CNodeOb* a = GetAttOb(nIndex);
  if (!a || !pstrName) return 0;
  int eq = FindEquals(a->EleName());
  if (eq < 1) return 0;
  *pstrName = a->EleName().Left(eq);
  return 1;
}

int CNodeOb::GetAttValue(UINT nIndex, CString* pstrValue) const {
  CNodeOb* a = GetAttOb(nIndex);
  if (!a || !pstrValue) return 0;
  int eq = FindEquals(a->EleName());
  CString part = eq < 0 ? CString() : a->EleName().Mid(eq + 1);
  if (part.GetLength() > 2) {
    *pstrValue = part.Mid(1, part.GetLength() - 2);
    return 1;
  }
  *pstrValue = part;
  return 0;
}

int CNodeOb::GetAttValue(CString strName, CString* pstrValue) const {
  if (!pstrValue || strName.IsEmpty()) return 0;
  pstrValue->Empty();
  const int i = FindAttIndex(m_pAtts, strName);
  return i < 0 ? 0 : GetAttValue(static_cast<UINT>(i), pstrValue);
}

int CNodeOb::DelAtt(CString strName, int nDestroy) {
  const int i = FindAttIndex(m_pAtts, strName);
  if (i < 0) return 0;
  m_pAtts->RemoveAt(i, nDestroy);
  return 1;
}

int CNodeOb::DelAllAtt() {
  if (!m_pAtts) return 0;
  delete m_pAtts;
  m_pAtts = nullptr;
  return 1;
}

int CNodeOb::GetChildCntAtt(CString strName, CString strValue) const {
  if (strName.IsEmpty() || m_children.IsEmpty()) return 0;
  int n = 0;
  CString v;
  for (CNodeOb* c : m_children.Items()) {
    c->GetAttValue(strName, &v);
    if (v == strValue) ++n;
  }
  return n;
}

int CNodeOb::GetChildCntAttName(CString strName) const {
  if (strName.IsEmpty() || m_children.IsEmpty()) return 0;
  int n = 0;
  CString v;
  for (CNodeOb* c : m_children.Items()) {
    c->GetAttValue(strName, &v);
    if (!v.IsEmpty()) ++n;
  }
  return n;
}

int CNodeOb::GetChildNodesAtt(CString strName, CString strValue, CNodeList* pList) {
  if (strName.IsEmpty() || strValue.IsEmpty() || !pList) return 0;
  CString v;
  for (SetStartPos(); HasNext();) {
    CNodeOb* c = GetNext();
    c->GetAttValue(strName, &v);
    if (v == strValue) pList->AddTail(c);
  }
  return pList->GetSize();
}

// ---------------------------------------------------------------------------
// Whole-tree operations

CNodeOb* CNodeOb::CreateClon() const {
  CNodeOb* p = new CNodeOb(nullptr);
  if (m_bShared)
    p->SetShared(m_pShared);
  else
    p->SetName(m_strName, false);
  p->m_nNodeType = m_nNodeType;
  p->m_nType = m_nType;
  p->m_nSize = m_nSize;
  p->m_nRank = m_nRank;
  p->m_nRepeat = m_nRepeat;
  p->m_nNodeData = m_nNodeData;
  if (!m_children.IsEmpty()) {
    p->Children()->Items().reserve(m_children.Items().size());
    for (CNodeOb* c : m_children.Items()) p->AppendChild(c->CreateClon());
  }
  if (m_pAtts) {
    std::vector<CString> texts;
    texts.reserve(m_pAtts->Items().size());
    for (CNodeOb* a : m_pAtts->Items()) texts.push_back(a->EleName());
    p->AddAtts(texts);
  }
  return p;
}

CString CNodeOb::GetXmlNodePath() const {
  CString s;
  for (const CNodeOb* p = this; p; p = p->m_pParent) s = p->EleName() + "\\" + s;
  return s;
}

void CNodeOb::SetTextNode(CMapStringToString& map) {
  if (m_children.IsEmpty()) {
    CString strText;
    if (map.Lookup(EleName(), strText)) AddChild(strText, static_cast<UINT>(NODE_TEXT));
    return;
  }
  // Copy: a text node appended below changes no list being walked here, but
  // the children of this node are stable only by index.
  for (size_t i = 0; i < m_children.Items().size(); ++i) m_children.Items()[i]->SetTextNode(map);
}

void CNodeOb::GetTextNode(CMapStringToString& map) const {
  if (m_nNodeType == NODE_TEXT && m_pParent) map.SetAt(m_pParent->GetEleName(1), GetEleName(1));
  if (!m_children.IsEmpty())
    for (CNodeOb* c : m_children.Items()) c->GetTextNode(map);
}
