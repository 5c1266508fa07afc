// Writing a data tree as a previous version's archive.
#include "WriteLgcFile.h"

#include <NodeOb.h>
#include <win/savefile.h>

CWriteLgcFile::CWriteLgcFile(CNodeOb* pTree) : m_pObTree(pTree) {}

CWriteLgcFile::~CWriteLgcFile() { delete m_pRoot; }

void CWriteLgcFile::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar.WriteObject(m_pRoot);
}

int CWriteLgcFile::WriteFile(const char* pszPath) {
  if (pszPath == nullptr) return 0;
  delete m_pRoot;
  m_pRoot = new CDataManage;
  if (m_pObTree) m_pRoot->ReadObTree(m_pObTree);

  // The archive is written beside the file and renamed over it, so that a
  // failed or interrupted write leaves the old file whole.
  win::SaveFile save(pszPath);
  if (!save.Begin()) return 0;
  try {
    CFile file(save.TempPath(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    ar.Close();
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  return save.Commit() ? 1 : 0;
}
