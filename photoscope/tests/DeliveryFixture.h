// Small delivery sets written by the tests and the benchmark: a PHOTO folder
// with PHOTO.XML, its DTD and the PIC and DRA folders, and beside it the index
// XML of the construction with its DTD. Texts are code page 932, as the
// delivery standards write them.
#pragma once
#include <string>
#include <vector>

namespace fixture {

struct Drawing {
  std::string file;   // file name in DRA
  std::string title;
  bool writeFile = true;
};

struct Photo {
  std::string file;   // file name in PIC (empty: no 写真ファイル名 value)
  std::string title;
  std::string kubun = "施工状況写真";
  std::string koshu = "道路土工", shubetsu = "掘削工", saibetsu = "土砂掘削";
  std::vector<std::string> yobi;      // 工種区分予備 values
  std::string location;               // 撮影箇所
  std::string daihyo;                 // 代表写真 (empty: element left out)
  std::string media = "1";
  std::string flag;                   // 写真整理フラグ (old format only)
  std::vector<Drawing> drawings;
  bool writeFile = true;              // write a JPEG for it
  int width = 64, height = 48;
  int colour = -1;                    // 0xRRGGBB of its JPEG; -1: one by its position
  bool omitClassItems = false;        // no 工種, 種別, 細別 elements at all
};

enum Style {
  kCurrent,  // PHOTO05-like photo XML with nested groups, INDEX_C.XML with INDE_C03.DTD
  kOld,      // PHOTO04-like: construction in PHOTO.XML, 参考図1..3, no index DTD
  kAquor,    // current, plus AQUOR_K.XML beside the folder
};

struct Delivery {
  std::string root;            // the folder holding the index XML and PHOTO/
  std::string photoFolder;     // root + "/PHOTO"
  std::string photoXml;        // photoFolder + "/PHOTO.XML"
  Style style = kCurrent;
  std::string kojiName = "市道改良工事";
  std::vector<std::string> kojiKoshu = {"道路改良", "舗装"};  // 工種-工法型式 records
  std::vector<std::string> kojiYobi = {"R1", "R2"};          // the index's 予備 values
  bool writeIndex = true;
  std::string doctypeName = "PHOTO05.DTD";
  std::string extraPhotoXml;   // inserted before the closing root tag
};

// Writes the set; photo files are small solid JPEGs. Existing files are replaced.
void Write(Delivery& d, const std::vector<Photo>& photos);
// The set written into a fresh folder of that name; d gives its other settings.
Delivery Written(const std::string& folder, const std::vector<Photo>& photos, Delivery d = Delivery());
// A JPEG of w x h pixels in one colour; with an Exif version ("0220"), an
// Exif block with it and the shooting time ("YYYY:MM:DD HH:MM:SS") if given.
void WriteJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b,
               const std::string& exifVersion = "", const std::string& shot = "");
void WriteText(const std::string& path, const std::string& text);
// A fresh folder under the test's own runtime folder.
std::string NewFolder(const std::string& name);
std::string PhotoXmlText(const Delivery& d, const std::vector<Photo>& photos);

}  // namespace fixture
