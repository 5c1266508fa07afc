/*
 * Turns XML text into node trees and turns trees or memory files back into bytes that tests can
 * compare. TreeFrom goes through a numbered file in the test's folder, so several trees can be
 * loaded in one test without overwriting each other's text.
 */
#include "DeliveryTest.h"

#include "BaseDoc.h"
#include "WriteXml.h"

CNodeOb* TreeFrom(const std::string& xml) {
  static int n = 0;
  std::string path = TestDir() + "/tree" + std::to_string(++n) + ".xml";
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + xml);
  return LoadXmlFile(SuitePath(path));
}

std::string Bytes(CMemFile& f) {
  std::string s(static_cast<size_t>(f.GetLength()), '\0');
  f.SeekToBegin();
  if (!s.empty()) f.Read(s.data(), static_cast<UINT>(s.size()));
  return s;
}

std::string TreeBytes(CNodeOb* pTree) {
  CMemFile f;
  CWriteXml::WriteFile(&f, pTree, CString(), 0);
  return Bytes(f);
}

std::string Dlv(const std::string& binders) {
  return "<dlvdata><manage_info><criterion>TERRAK</criterion><check_flg>1</check_flg></manage_info>"
         "<完成図書データ>" +
         binders + "</完成図書データ></dlvdata>";
}
