// Writing the item trees back as a ledger file.
#pragma once

#include <afx.h>

#include "WriteXml.h"

class CDLData;
class CDLItem;
class CNodeOb;

class CDLOutBase {
 public:
  CDLOutBase() = default;
  virtual ~CDLOutBase() = default;
  CDLOutBase(const CDLOutBase&) = delete;
  CDLOutBase& operator=(const CDLOutBase&) = delete;
  virtual BOOL MakeRoot() { return FALSE; }
  virtual BOOL MakeBody() { return FALSE; }
  virtual BOOL Output() { return FALSE; }

  CDLData* m_pData = nullptr;  // not owned
  CString m_strOutPath;
};

class CDLOutXml : public CDLOutBase {
 public:
  CDLOutXml();
  ~CDLOutXml() override;
  BOOL MakeRoot() override;
  BOOL MakeBody() override;
  // Writes a temporary file beside the output and renames it over the
  // output; the output is untouched when anything fails.
  BOOL Output() override;
  // Adds the item under the parent; true when it was left out.
  BOOL AddItemNode(CDLItem* pItem, CNodeOb* pParent);

  CWriteXml m_writer;
  CNodeOb* m_pRoot = nullptr;
};

class CDLOutProc {
 public:
  explicit CDLOutProc(CDLOutBase* pOut) : m_pOut(pOut) {}
  BOOL Run() { return m_pOut->MakeRoot() && m_pOut->MakeBody() && m_pOut->Output(); }

 private:
  CDLOutBase* m_pOut;  // not owned
};

// Shows the text with the system's text for the thread's last error.
void ShowLastErrorMessage(const char* pszText, CDLData* pData = nullptr);
