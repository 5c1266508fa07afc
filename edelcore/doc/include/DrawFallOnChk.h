// Drawings of one binder that share a drawing file name: the groups of such
// drawings and the check that finds them.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;
class CNodeList;

// The duplicate groups. Each group is a node list that borrows its drawing
// nodes, the first-found drawing first; the list owns the groups.
class CDrawFallOnList : public CPtrList {
 public:
  CDrawFallOnList();
  ~CDrawFallOnList() override;
  CDrawFallOnList(const CDrawFallOnList&) = delete;
  CDrawFallOnList& operator=(const CDrawFallOnList&) = delete;

  // A null group is ignored.
  void AddTail(CNodeList* pGroup);
  // Null outside the list.
  CNodeList* GetObjectA(int nIndex) const;
  int GetSize() const { return static_cast<int>(GetCount()); }
  // With nDelete 1 the groups are deleted (never their drawings).
  void RemoveAll(int nDelete);
  void RemoveAt(int nIndex, int nDelete);
  void RemoveAt(POSITION pos, int nDelete);
};

class CDrawFallOnChk {
 public:
  CDrawFallOnChk();
  virtual ~CDrawFallOnChk();

  // Fills pGroups with the groups of the binder's drawings ("図面情報") that
  // share a "図面ファイル名"; the groups it held before are deleted. A null
  // binder leaves the list empty; a null list does nothing. Returns 0.
  int CheckStart(CNodeOb* pBinder, CDrawFallOnList* pGroups);

 private:
  void SearchDrawOb(CNodeList* pDrawings, CDrawFallOnList* pGroups);
};
