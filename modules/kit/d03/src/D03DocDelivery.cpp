// The delivery classes a document of the family works with: its binder
// writers and its delivered-XML reader.
#include "D03Doc.h"

#include "InXml.h"
#include "OutXml.h"

COutXml* CD03Doc::NewWriter(CNodeOb*, CString, int, CNodeOb*) { return nullptr; }

COutXml* CD03Doc::NewExportWriter(CString, CNodeOb*, CNodeOb*) { return nullptr; }

CInXml* CD03Doc::NewReader(int, CString, CNodeOb*) { return nullptr; }

int CD03Doc::RepairItems(CInXml* pReader, CString strDataName, CString strItemEle) {
  if (!pReader) return 0;
  if (strDataName == "meet") return pReader->RepairMeet(m_pTreeData, strDataName, strItemEle);
  return 0;
}
