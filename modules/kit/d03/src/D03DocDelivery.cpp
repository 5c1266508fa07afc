// The delivery classes a document of the family works with: its binder
// writers and its delivered-XML reader.
#include "D03Doc.h"

#include "D03InXml.h"
#include "D03OutXml.h"
#include "InXml.h"
#include "OutXml.h"

COutXml* CD03Doc::NewWriter(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree) {
  return new COutXmlD03(m_module, pTree, strDataFolder, nConNum, pChkTree);
}

COutXml* CD03Doc::NewExportWriter(CString strDataName, CNodeOb* pTree, CNodeOb* pChkTree) {
  auto* pWriter = new COutXmlExportD03(m_module, strDataName, pTree, pChkTree);
  pWriter->PrepareData();
  return pWriter;
}

CInXml* CD03Doc::NewReader(int nConNum, CString strDataFolder, CNodeOb* pChkTree) {
  return new CInXmlTreeD03(m_module, nConNum, strDataFolder, pChkTree);
}

int CD03Doc::RepairItems(CInXml* pReader, CString strDataName, CString strItemEle) {
  if (!pReader) return 0;
  if (strDataName == "meet") return pReader->RepairMeet(m_pTreeData, strDataName, strItemEle);
  auto* pFamily = dynamic_cast<CInXmlTreeD03*>(pReader);
  if (strDataName == "facility" && pFamily) return pFamily->RepairFacility(m_pTreeData, strDataName, strItemEle);
  return 0;
}
