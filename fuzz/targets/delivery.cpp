// Delivered photo data as the import reads it: the input is a PHOTO.XML in
// the PHOTO folder of a delivery (its DOCTYPE names the DTD the import then
// reads), read line by line for its photos and DTD, and as XML through the
// photo and the index routing. A secret file lies in the delivery: none of
// its text may reach a value, and names that lead out of the folder are not
// read.
#include "harness.h"
#include "quiet_ui.h"

#include <win/pathmap.h>

#include <filesystem>

#include <ImpModel.h>
#include <ImpSax.h>
#include <StdFile.h>

namespace {

void Check(const CString& text) {
  if (fuzz::HoldsSecret(text, (size_t)text.GetLength())) fuzz::Fail("a file of the delivery folder reached the import");
}

void CheckInfo(CXmlInfo& info) {
  for (CXmlItemTable* t : {&info.GetNames(), &info.GetValues()})
    for (int i = 0; i < t->GetSize(); ++i)
      if (CXmlItem* row = t->GetAt(i))
        for (int k = 0; k < row->GetSize(); ++k) Check(row->GetAt(k));
}

void CheckModel() {
  pe::ImportModel& m = pe::Import();
  for (CXmlInfo* info : std::initializer_list<CXmlInfo*>{&m.basic, &m.soft, &m.con, &m.picDtd, &m.draDtd}) CheckInfo(*info);
  for (auto& pic : m.photos) {
    CheckInfo(*pic);
    for (auto& d : pic->drawings) CheckInfo(*d);
  }
  for (auto& f : m.con.facilities) {
    CheckInfo(*f);
    for (auto& b : f->buildings) CheckInfo(*b);
  }
  for (auto& r : m.con.routes) CheckInfo(*r);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzz::ScratchDir() + "/PHOTO");
  fuzz::PlantSecret();
  fuzz::WriteScratchFile("PHOTO/PHOTO05.DTD",
                         "<!ELEMENT photodata (基礎情報, 写真情報+)>\r\n<!ELEMENT 基礎情報 (写真フォルダ名,\r\n 媒体情報予備?)>\r\n"
                         "<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n<!ELEMENT 媒体情報予備 (#PCDATA)>\r\n"
                         "<!ELEMENT 写真情報 (シリアル番号, 付加情報*)>\r\n<!ELEMENT シリアル番号 (#PCDATA)>\r\n"
                         "<!ELEMENT 付加情報 (参考図ファイル名)>\r\n<!ELEMENT 参考図ファイル名 (#PCDATA)>\r\n");
  fuzz::WriteScratchFile("INDE_C02.DTD", "<!ELEMENT constdata (x)>\r\n<!ELEMENT x (#PCDATA)>\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A PHOTO.XML in UTF-16 with a character the code page lacks is refused
  // with a message box.
  fuzz::QuietUi();
  std::string path = fuzz::WriteInput(data, size, "PHOTO/PHOTO.XML");
  std::string winPath = win::ToWindowsPath(path);
  std::string folder = win::ToWindowsPath(fuzz::ScratchDir() + "/PHOTO") + "\\";
  pe::ImportModel& m = pe::Import();
  m.Reset();
  {
    CStdFile file;
    if (file.Open(winPath.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
      int count = 0;
      while (count < 100000 && SerchStr(file, "写真情報")) ++count;
      pe::ReadDeliveryDtd(file, folder.c_str());
    }
  }
  m.standard = size % 11;
  for (ImpLeafProc proc : {PicLeafProc, IndexLeafProc}) {
    CImpSaxReader reader(winPath.c_str());
    reader.Reset();
    reader.SetCallback(proc);
    reader.Parse();
  }
  CheckModel();
  m.Reset();
  return 0;
}
