// XML node tree: elements, their texts (text nodes) and attributes (attribute
// nodes whose name is the whole attribute text name="value").
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <cstdint>
#include <utility>
#include <vector>

class CNodeOb;
class CNodeList;
struct XMLELEMENT;

// The storage of a node list: a single entry is held in place, more in an
// array that grows by doubling.  A tree holds millions of short lists, so the
// list object stays small; one spare bit carries the list's free flag.
class CNodeVec {
 public:
  CNodeVec() : m_one(nullptr), m_size(0), m_cap(1), m_tag(0) {}
  ~CNodeVec();
  CNodeVec(const CNodeVec&) = delete;
  CNodeVec& operator=(const CNodeVec&) = delete;

  CNodeOb** begin() { return m_cap > 1 ? m_many : &m_one; }
  CNodeOb** end() { return begin() + m_size; }
  CNodeOb* const* begin() const { return m_cap > 1 ? m_many : &m_one; }
  CNodeOb* const* end() const { return begin() + m_size; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  CNodeOb*& operator[](size_t i) { return begin()[i]; }
  CNodeOb* operator[](size_t i) const { return begin()[i]; }
  CNodeOb* front() const { return begin()[0]; }
  CNodeOb* back() const { return begin()[m_size - 1]; }
  void reserve(size_t n);
  void push_back(CNodeOb* p);
  CNodeOb** insert(CNodeOb** pos, CNodeOb* p);
  CNodeOb** erase(CNodeOb** pos);
  void clear() { m_size = 0; }
  // Empties the list and gives its array back.
  void release();
  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  int Tag() const { return m_tag; }
  void SetTag(int n) { m_tag = n ? 1 : 0; }

 private:
  void Grow(size_t need);
  union {
    CNodeOb* m_one;
    CNodeOb** m_many;
  };
  uint32_t m_size;
  uint32_t m_cap : 31;
  uint32_t m_tag : 1;
};

// A list of nodes.  With the free flag set the list owns its nodes and
// destroys them when it is destroyed; with the flag clear it only borrows
// them (search results).
class CNodeList : public CObject {
 public:
  explicit CNodeList(int nFreeFlg = 1);
  ~CNodeList() override;
  CNodeList(const CNodeList&) = delete;
  CNodeList& operator=(const CNodeList&) = delete;
  // Every element with attributes has a list of its own: the lists are
  // placed as the nodes are (see CNodeOb::operator new).
  static void* operator new(size_t nSize);
  static void* operator new(size_t, void* p) { return p; }
  static void operator delete(void* p, size_t nSize);
  static void operator delete(void*, void*) {}

  void SetFreeFlg(int nFreeFlg) { m_items.SetTag(nFreeFlg); }
  int GetFreeFlg() const { return m_items.Tag(); }
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  BOOL IsEmpty() const { return m_items.empty(); }

  // Appends a node; a null pointer is ignored (null result).
  POSITION AddTail(CNodeOb* pNode);
  POSITION AddHead(CNodeOb* pNode);
  POSITION InsertBefore(POSITION pos, CNodeOb* pNode);
  CNodeOb* GetObjectA(int nIndex) const;
  int GetElement(const char* pszName) const;
  int GetElement(const CNodeOb* pNode) const;
  CNodeOb* GetElementPtr(const char* pszName) const;

  // Unlinks one entry; its node is destroyed first when nDestroy is exactly 1.
  void RemoveAt(POSITION pos, int nDestroy);
  void RemoveAt(int nIndex, int nDestroy);
  void RemoveAll(int nDestroy);

  // Positions in the manner of the class library's lists.
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  CNodeOb* GetNext(POSITION& pos) const;
  CNodeOb* GetPrev(POSITION& pos) const;
  CNodeOb* GetAt(POSITION pos) const;
  CNodeOb* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
  CNodeOb* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }
  POSITION FindIndex(int nIndex) const;
  POSITION Find(const CNodeOb* pNode) const;

  // Direct access for the tree's own operations.
  CNodeVec& Items() { return m_items; }
  const CNodeVec& Items() const { return m_items; }

 private:
  static POSITION ToPos(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
  static size_t FromPos(POSITION pos) { return reinterpret_cast<size_t>(pos) - 1; }
  CNodeVec m_items;
};

class CNodeOb : public CObject {
 public:
  enum { NODE_TEXT = 0, NODE_ELEMENT = 1, NODE_ATTRIBUTE = 2 };

  CNodeOb();
  explicit CNodeOb(CNodeOb* pParent);
  CNodeOb(CString strName, CNodeOb* pParent);
  ~CNodeOb() override;
  CNodeOb(const CNodeOb&) = delete;
  CNodeOb& operator=(const CNodeOb&) = delete;
  void Serialize(CArchive&) override {}

  // A tree reads into hundreds of thousands of nodes: they are placed in
  // large blocks kept for nodes alone rather than asked of the heap one by
  // one. new and delete are used as for any object.
  static void* operator new(size_t nSize);
  static void* operator new(size_t, void* p) { return p; }
  static void operator delete(void* p, size_t nSize);
  static void operator delete(void*, void*) {}

  // Identity and plain fields.
  void SetEleName(CString strName);
  void SetEleName(const char* pszName);
  void SetEleName(const char* pName, size_t nLen) { InitName(pName, nLen); }
  CString GetEleName(int bWithAtt = 0) const;
  const CString& EleName() const { return m_bShared ? *m_pShared : m_strName; }
  void SetNodeType(UINT nType) { m_nNodeType = static_cast<uint8_t>(nType) & 0x7F; }
  UINT GetNodeType() const { return m_nNodeType; }
  void SetType(int n) { m_nType = static_cast<int8_t>(n); }
  int Type() const { return m_nType; }
  void SetSize(int n) { m_nSize = n; }
  int Size() const { return m_nSize; }
  void SetRank(int n) { m_nRank = static_cast<int8_t>(n); }
  int Rank() const { return m_nRank; }
  void SetRepeat(int n) { m_nRepeat = static_cast<int8_t>(n); }
  int Repeat() const { return m_nRepeat; }
  CNodeOb* GetParentPtr() const { return m_pParent; }
  void SetParentPtr(CNodeOb* pParent) { m_pParent = pParent; }
  BOOL IsRootElemnt() const { return m_pParent == nullptr; }
  void SetNodeData(unsigned long ulData, int bRecursive = 0);
  unsigned long GetNodeData() const { return m_nNodeData; }
  void FindDataNode(unsigned long ulData, CNodeList* pList);

  // Adding children.
  CNodeOb* AddChild(CNodeOb* pNode);
  CNodeOb* AddChild();
  CNodeOb* AddChild(CString strName);
  CNodeOb* AddChild(CString strName, UINT nNodeType);
  CNodeOb* AddChild(CString strName, CString strText);
  CNodeOb* AddChild(CString strName, XMLELEMENT& element);
  CNodeOb* AddChild(const char* pszName);
  // Appends an element of the name nLen bytes long at pName (not
  // nul-terminated).
  CNodeOb* AddElement(const char* pName, size_t nLen);
  CNodeOb* AddChild(const char* pszName, const char* pszText) { return AddChild(pszName)->AddChild(CString(pszText), static_cast<UINT>(NODE_TEXT)); }
  CNodeOb* AddChild(const char* pszName, UINT nNodeType) { return AddChild(CString(pszName), nNodeType); }
  // Appends the nodes in their order, as AddChild one by one would, with the
  // list grown once (the reader hands an element all its children at once).
  void AdoptChildren(const std::vector<CNodeOb*>& nodes);
  CNodeOb* InsertChild(CNodeOb* pNode, int nIndex);
  CNodeOb* InsertChild(CString strName, CString strText, int nIndex);

  // Finding children.
  int GetChildCnt() const;
  CNodeOb* GetChild(int nIndex) const;
  CNodeOb* GetChild(const char* pszName) const;
  int GetChildNodes(const char* pszName, CNodeList* pList) const;
  CNodeOb* GetChildByPath(const char* pszPath);
  CNodeOb* GetChildByPathText(const char* pszPath, CString& strText);
  int GetChildNodesByPath(CString strPath, CNodeList* pList);
  CNodeOb* AddChildByPath(CString strPath);
  int GetChildText(CString* pstrText) const;
  int GetChildText(CString strName, CString* pstrText) const;
  int SetChildText(CString strName, CString strText);

  // The node's own child cursor.
  void SetStartPos();
  BOOL HasNext() const;
  CNodeOb* GetNext();

  // Removing.
  int DelChild(CNodeOb* pNode, int nDestroy);
  int DelChild(CString strName, int nDestroy);
  int DelChildren(CString strName, int nDestroy);
  int DelAllChild(int nDestroy);
  void DeleteOwn();
  int DelChildByPath(CString strPath);

  // Attributes.
  CNodeOb* AddAtt(CString strText);
  CNodeOb* AddAtt(CString strName, CString strValue);
  // As AddAtt(strName, strValue), without making either string.
  CNodeOb* AddAttValue(const char* pszName, const char* pszValue);
  // Appends attribute texts in order, as AddAtt one by one would: a text
  // equal to one the node has, or to an earlier one of the list, is left
  // out. Linear in the number of attributes however many the node has (the
  // texts are moved from the list).
  void AddAtts(std::vector<CString>& texts);
  int GetAttCnt() const;
  CNodeOb* GetAttOb(UINT nIndex) const;
  int GetAtt(UINT nIndex, CString* pstrText) const;
  int GetAttName(UINT nIndex, CString* pstrName) const;
  int GetAttValue(UINT nIndex, CString* pstrValue) const;
  int GetAttValue(CString strName, CString* pstrValue) const;
  int DelAtt(CString strName, int nDestroy);
  int DelAllAtt();
  int GetChildCntAtt(CString strName, CString strValue) const;
  int GetChildCntAttName(CString strName) const;
  int GetChildNodesAtt(CString strName, CString strValue, CNodeList* pList);

  // Whole-tree operations.
  CNodeOb* CreateClon() const;
  CString GetXmlNodePath() const;
  void SetTextNode(CMapStringToString& map);
  void GetTextNode(CMapStringToString& map) const;
  void ShowTreeDlg() {}

  // Fitting to element definitions.
  void SetXmlElement(XMLELEMENT& element);
  void SetXmlElementTree(XMLELEMENT& element);
  static int CreateNewNodeTree(CNodeOb* pRoot, XMLELEMENT* pElement);
  int SortNode(XMLELEMENT* pElement);
  int RepairTree(XMLELEMENT& element, int& bChanged);
  int DelNoNecessaryNode();

  // Direct access to the lists (null while empty).
  CNodeList* ChildList() const { return m_children.IsEmpty() ? nullptr : const_cast<CNodeList*>(&m_children); }
  CNodeList* AttList() const { return m_pAtts; }

 private:
  static int CreateNodeTreeByEleDef(CNodeOb* pNode, XMLELEMENT* pElement);
  int RepairTreeNode(XMLELEMENT& element, int& bChanged);
  CNodeList* Children();
  CNodeOb* AppendChild(CNodeOb* pNode);

  // The name (an element's name, a text, an attribute's name="value").
  // Element names repeat through a tree, and so do the attributes a program
  // adds with AddAttValue: they are shared, from a table of names kept for
  // the program's life (SharedName), rather than copied into every node;
  // texts and attributes read are the node's own.
  static const CString* SharedName(const char* p, size_t n);
  void SetName(CString strName, bool bShare);
  void SetShared(const CString* pName);
  void ReleaseName();
  // A name shared where the table has room, else copied.
  void InitName(const char* p, size_t n);
  CNodeOb* NewAtt(CString strText);

  // A tree holds millions of nodes, most of them an element with one text
  // below it: the children are held in place rather than in a list of their
  // own, and the small codes of the element definitions (data type -1 to 3,
  // rank, occurrence 0 to 3, node kind) take a byte each.
  union {
    CString m_strName;         // the node's own name (m_bShared clear)
    const CString* m_pShared;  // a name of the table (m_bShared set)
  };
  CNodeOb* m_pParent = nullptr;
  CNodeList m_children{1};
  CNodeList* m_pAtts = nullptr;
  int m_nSize = 0;
  uint32_t m_nNodeData = 0;  // 32 bits, as the field is defined
  int m_nPos = -1;  // child cursor; -1 at the end
  int8_t m_nType = 0;
  int8_t m_nRank = 0;
  int8_t m_nRepeat = 0;
  uint8_t m_nNodeType : 7;
  uint8_t m_bShared : 1;
};
