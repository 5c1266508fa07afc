// The data kind a document view shows.
#pragma once

#include <afxwin.h>

class CNodeOb;

// Ties a view to one data kind of the data tree: the node whose attribute
// "data_name" is the view's data name.
class CViewData {
 public:
  CViewData() : m_pDataNode(nullptr) {}
  virtual ~CViewData() = default;

  void SetDataName(CString strName) { m_strDataName = strName; }
  CString GetDataName() const { return m_strDataName; }
  CNodeOb* GetDataNode() const { return m_pDataNode; }
  // Finds the first node, root included, in pre-order, whose "data_name"
  // is the data name; 1 when found, else 0 with no node kept.
  int SetDataNode(CNodeOb* pRoot);

 protected:
  CString m_strDataName;
  CNodeOb* m_pDataNode;
};
