// Writing a data tree as a previous version's archive.
#pragma once

#include "LgcObjects.h"

class CNodeOb;

class EDELFOLDERS_API CWriteLgcFile : public CObject {
 public:
  explicit CWriteLgcFile(CNodeOb* pTree = nullptr);
  ~CWriteLgcFile() override;
  CWriteLgcFile(const CWriteLgcFile&) = delete;
  CWriteLgcFile& operator=(const CWriteLgcFile&) = delete;

  void SetObTree(CNodeOb* pTree) { m_pObTree = pTree; }
  // Storing: writes the archive's one object. Loading does nothing.
  void Serialize(CArchive& ar) override;
  // 0 for a null path or a file that could not be written (the old file is
  // then left as it was), else 1.
  int WriteFile(const char* pszPath);

 private:
  CDataManage* m_pRoot = nullptr;
  CNodeOb* m_pObTree = nullptr;
};
