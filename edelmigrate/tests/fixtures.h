// Small data trees of the old standards and helpers to read and show them.
#pragma once
#include <afx.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "NodeOb.h"
#include "ReadXml.h"
#include "win/pathmap.h"

namespace migtest {

// Supplies the tests with source data, the results expected from converting it, and the helpers
// that carry both between text, files and node trees. Tree wraps binder texts into a complete
// file, Parse sends such a text through a temporary file and the real reader, and Compact turns
// nodes back into one line that can be compared with an expected string. The source constants and
// their kNew counterparts form pairs, so a change to one needs the matching change in the other.
// Temporary folders get a unique name from mkdtemp, which fills in the template's last six
// characters in place.
inline std::string TempDir() {
  const char* tmp = getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/edelmigrate_XXXXXX";
  return std::string(mkdtemp(&tmpl[0]));
}

// The first four fields hold values the conversion replaces, so a field it skipped would show in
// the tests; conname is the one that has to survive.
inline std::string Manage(const char* code) {
  return std::string("<manage_info><criterion>") + code +
         "</criterion><check_flg>1</check_flg><dll_version>5, 0, 0, 0</dll_version><dlv_version>0</dlv_version>"
         "<conname>工事</conname></manage_info>";
}

// A data tree file of the standard code with the binders given.
inline std::string Tree(const char* code, const std::string& binders) {
  // The binders go in as they are, without escaping, so they must be well-formed markup
  // themselves.
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>" + Manage(code) + "<完成図書データ>" + binders +
         "</完成図書データ></dlvdata>\r\n";
}

// The first item is filled and the second has only a name, so the pair covers both moving old
// values and filling in absent fields. 場所情報 has no place in the result, and 図面尺度 returns as 縮尺.
// Being inline variables defined ahead of their users, these constants are initialized before a
// file-level string built from them.
inline const std::string kDrawings =
    "<発注図面 data_name=\"drawings\">"
    "<図面情報 no=\"1\"><図面名>平面図</図面名><図面ファイル名 kind=\"a\">D0001.P21</図面ファイル名><作成者名>山田</作成者名>"
    "<図面ファイル作成ソフトウェア名>CAD</図面ファイル作成ソフトウェア名><図面尺度>1:500</図面尺度><図面番号>1</図面番号>"
    "<場所情報>x</場所情報><基準点情報><基準点情報緯度>35</基準点情報緯度>"
    "<基準点情報平面直角座標系番号>9</基準点情報平面直角座標系番号><基準点情報平面直角座標X座標>1.5</基準点情報平面直角座標X座標>"
    "<基準点情報平面直角座標Y座標>2.5</基準点情報平面直角座標Y座標></基準点情報>"
    "<その他><受注者説明文>受</受注者説明文><発注者説明文>発</発注者説明文><予備>a</予備><予備>b</予備></その他>"
    "<file_path>drawings\\D0001.P21</file_path></図面情報>"
    "<図面情報 no=\"2\"><図面名>断面図</図面名></図面情報>"
    "</発注図面>";
// Has no kNew counterpart: the conversion leaves it as it is, and the same constant serves as the
// expected text.
inline const std::string kSpecs = "<特記仕様書 data_name=\"spec\"><特記仕様書情報><名称>s</名称></特記仕様書情報></特記仕様書>";
inline const std::string kPlans =
    "<施工計画書 data_name=\"plan\"><施工計画書情報><シリアル番号>1</シリアル番号><施工計画書名称>計画</施工計画書名称>"
    "<オリジナルファイル情報><オリジナルファイル名>a.doc</オリジナルファイル名></オリジナルファイル情報>"
    "<その他><予備>z</予備></その他></施工計画書情報></施工計画書>";
// The serial number 9 does not survive: the result numbers the file entry 1 instead. Of the four
// 予備 values only the last, 4, is kept; the file entry gets three empty ones numbered 1 to 3. 保管場所
// is dropped.
inline const std::string kOthers =
    "<その他資料 data_name=\"othrs\"><その他資料情報><シリアル番号>9</シリアル番号><資料名>写真</資料名>"
    "<その他資料種類>1</その他資料種類><保管場所>x</保管場所><オリジナルファイル情報>"
    "<その他資料オリジナルファイル名>o.pdf</その他資料オリジナルファイル名>"
    "<その他資料オリジナルファイル作成ソフトバージョン情報>v1</その他資料オリジナルファイル作成ソフトバージョン情報>"
    "</オリジナルファイル情報><その他><予備>1</予備><予備>2</予備><予備>3</予備><予備>4</予備><備考>n</備考></その他>"
    "</その他資料情報></その他資料>";
// Two file entries, one with a file_path and one without: both gain the Japanese name field,
// placed ahead of file_path where there is one, but the second gains no file_path. The text of
// 関連資料 is emptied while its element stays.
inline const std::string kMeetings =
    "<打合せ簿 data_name=\"meet\"><打合せ簿情報><シリアル番号>3</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
    "<打合せ簿名称>第1回</打合せ簿名称><管理区分>1</管理区分><関連資料>x</関連資料><作成者>甲</作成者><提出先>乙</提出先>"
    "<発行日付>2003-01-01</発行日付><受理日付>2003-01-02</受理日付><完了日付>2003-01-03</完了日付>"
    "<オリジナルファイル情報><オリジナルファイル名>m.doc</オリジナルファイル名><file_path>meet\\m.doc</file_path>"
    "</オリジナルファイル情報><オリジナルファイル情報><オリジナルファイル名>n.doc</オリジナルファイル名></オリジナルファイル情報>"
    "</打合せ簿情報></打合せ簿>";
// The 備考 directly under the item disappears in the conversion, while その他 keeps its content.
inline const std::string kFacilities =
    "<設備図書 data_name=\"facility\"><設備図書情報><シリアル番号>1</シリアル番号><設備図書名称>盤</設備図書名称>"
    "<備考>drop</備考><その他><予備>k</予備></その他></設備図書情報></設備図書>";

// What the conversion makes of those items.
inline std::string Layers() {
  std::string s;
  // Ten layers, each carrying its number on the group and on both children, so layer 3 has no="3"
  // three times.
  for (int n = 1; n <= 10; ++n) {
    std::string no = "no=\"" + std::to_string(n) + "\"";
    s += "<新規レイヤ " + no + "><新規レイヤ-略語 " + no + "/><新規レイヤ-概要 " + no + "/></新規レイヤ>";
  }
  return s;
}
inline std::string NewDrawings(const char* binder, const char* dataName) {
  // The leading std::string makes the plus signs join text; two plain literals cannot be added. In
  // the second item every field is present but empty except 測地系, which is 00, and the ten layers
  // appear although the source had no その他.
  return std::string("<") + binder + " data_name=\"" + dataName + "\">" +
         "<図面情報 no=\"1\"><図面名>平面図</図面名><図面ファイル名 kind=\"a\">D0001.P21</図面ファイル名><作成者名>山田</作成者名>"
         "<図面ファイル作成ソフトウェア名>CAD</図面ファイル作成ソフトウェア名><縮尺>1:500</縮尺><図面番号>1</図面番号>"
         "<対象工種-数値/><対象工種-概要/><追加図面種類><追加図面種類-略語/><追加図面種類-概要/></追加図面種類>"
         "<格納サブフォルダ/><基準点情報><測地系>00</測地系><緯度経度><基準点情報緯度>35</基準点情報緯度><基準点情報経度/>"
         "</緯度経度><平面直角座標><基準点情報平面直角座標系番号>9</基準点情報平面直角座標系番号>"
         "<基準点情報平面直角座標X座標>1.5</基準点情報平面直角座標X座標><基準点情報平面直角座標Y座標>2.5</基準点情報平面直角座標Y座標>"
         "</平面直角座標></基準点情報><その他>" +
         Layers() +
         "<受注者説明文>受</受注者説明文><発注者説明文>発</発注者説明文><予備>a</予備><予備>b</予備></その他>"
         "<file_path>drawings\\D0001.P21</file_path></図面情報>"
         "<図面情報 no=\"2\"><図面名>断面図</図面名><図面ファイル名/><作成者名/><図面ファイル作成ソフトウェア名/><縮尺/><図面番号/>"
         "<対象工種-数値/><対象工種-概要/><追加図面種類><追加図面種類-略語/><追加図面種類-概要/></追加図面種類>"
         "<格納サブフォルダ/><基準点情報><測地系>00</測地系><緯度経度><基準点情報緯度/><基準点情報経度/></緯度経度>"
         "<平面直角座標><基準点情報平面直角座標系番号/><基準点情報平面直角座標X座標/><基準点情報平面直角座標Y座標/></平面直角座標>"
         "</基準点情報><その他>" +
         Layers() + "<受注者説明文/><発注者説明文/></その他><file_path/></図面情報></" + binder + ">";
}
inline const std::string kNewPlans =
    "<施工計画書 data_name=\"plan\"><施工計画書情報><シリアル番号>1</シリアル番号><施工計画書名称>計画</施工計画書名称>"
    "<オリジナルファイル情報><オリジナルファイル名>a.doc</オリジナルファイル名><施工計画書オリジナルファイル日本語名/>"
    "</オリジナルファイル情報><その他><予備>z</予備></その他></施工計画書情報></施工計画書>";
inline const std::string kNewOthers =
    "<その他資料 data_name=\"othrs\"><その他資料情報><資料名>写真</資料名><その他資料種類>1</その他資料種類>"
    "<オリジナルファイル情報><シリアル番号>1</シリアル番号><オリジナルファイル名>o.pdf</オリジナルファイル名>"
    "<オリジナルファイル日本語名/><オリジナルファイル作成ソフトバージョン情報>v1</オリジナルファイル作成ソフトバージョン情報>"
    "<予備 no=\"1\"/><予備 no=\"2\"/><予備 no=\"3\"/></オリジナルファイル情報><その他><予備>4</予備><備考>n</備考></その他>"
    "</その他資料情報></その他資料>";
inline const std::string kNewMeetings =
    "<打合せ簿 data_name=\"meet\"><打合せ簿情報><シリアル番号>3</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
    "<打合せ簿名称>第1回</打合せ簿名称><管理区分>1</管理区分><関連資料/><作成者>甲</作成者><提出先>乙</提出先>"
    "<発行日付>2003-01-01</発行日付><受理日付>2003-01-02</受理日付><完了日付>2003-01-03</完了日付>"
    "<オリジナルファイル情報><オリジナルファイル名>m.doc</オリジナルファイル名><打合せ簿オリジナルファイル日本語名/>"
    "<file_path>meet\\m.doc</file_path></オリジナルファイル情報><オリジナルファイル情報><オリジナルファイル名>n.doc</オリジナルファイル名>"
    "<打合せ簿オリジナルファイル日本語名/></オリジナルファイル情報><その他/></打合せ簿情報></打合せ簿>";
inline const std::string kNewFacilities =
    "<設備図書 data_name=\"facility\"><設備図書情報><シリアル番号>1</シリアル番号><設備図書名称>盤</設備図書名称>"
    "<その他><予備>k</予備></その他></設備図書情報></設備図書>";

// Binary mode keeps the CR LF pairs as given, which the byte comparisons of whole files rely on.
// The temporary stream closes at the end of the statement, so the file is complete on return.
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so a missing file reads the same before and
// after a refused conversion.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The check configuration of TERRAK in the test modules' MastSet folder:
// meetings keep their serial number and name, plans their serial number and
// name, the specifications' items their name. Tests running side by side
// write the same text, each through a file of its own renamed into place.
inline const char kCheck[] =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
    "<xmlchk criterion=\"TERRAK\"><meet><打合せ簿情報 check=\"1\" repeat=\"-1\"><シリアル番号 check=\"1\" repeat=\"1\"/>"
    "<打合せ簿名称 check=\"1\" repeat=\"1\"/></打合せ簿情報></meet>"
    "<plan><施工計画書情報 check=\"1\" repeat=\"-1\"><シリアル番号 check=\"1\" repeat=\"1\"/>"
    "<施工計画書名称 check=\"1\" repeat=\"1\"/></施工計画書情報></plan>"
    "<spec><特記仕様書情報 check=\"1\" repeat=\"-1\"><名称 check=\"1\" repeat=\"1\"/></特記仕様書情報></spec></xmlchk>\r\n";

inline void WriteCheckConfig(const std::string& moduleDir) {
  std::string folder = moduleDir + "/MastSet";
  // The result is not looked at, since the folder usually exists from an earlier call.
  mkdir(folder.c_str(), 0755);
  std::string temp = folder + "/terrak_xmlchk.cfg." + std::to_string(getpid());
  WriteText(temp, kCheck);
  // The temporary file lies in the same folder, so the rename replaces the old configuration in
  // one step and a reader finds either the old text or the new one, whole.
  std::rename(temp.c_str(), (folder + "/terrak_xmlchk.cfg").c_str());
}

// Reads XML text into a tree the caller owns.
inline CNodeOb* Parse(const std::string& text) {
  std::string dir = TempDir(), path = dir + "/t.xml";
  WriteText(path, text);
  CReadXml reader(0);
  CNodeOb* tree = reader.ReadFileSax(win::ToWindowsPath(path).c_str(), false) ? reader.GetObTree() : nullptr;
  // Takes the tree away from the reader before the reader is destroyed, leaving the caller as the
  // only owner.
  reader.m_pObTree = nullptr;
  std::remove(path.c_str());
  // Must follow the removal of the file, because only an empty folder can be removed this way.
  std::remove(dir.c_str());
  return tree;
}

// A node as one line of XML: elements with their attributes, texts, and
// "<name/>" for an element without children.
inline std::string Compact(const CNodeOb* node) {
  // A path that leads nowhere thus shows up as a failed comparison instead of a crash.
  if (!node) return "(null)";
  if (node->GetNodeType() == CNodeOb::NODE_TEXT) return (LPCTSTR)node->EleName();
  // This form of the name includes the attributes, as in 予備 no="1"; the closing tag below uses the
  // bare name.
  std::string open = (LPCTSTR)node->GetEleName(1);
  if (node->GetChildCnt() == 0) return "<" + open + "/>";
  std::string s = "<" + open + ">";
  // Children are written in tree order with nothing between them, so a comparison also checks the
  // order of the elements.
  for (int i = 0; i < node->GetChildCnt(); ++i) s += Compact(node->GetChild(i));
  return s + "</" + std::string((LPCTSTR)node->EleName()) + ">";
}

}  // namespace migtest
