/*
 * Writes the input of the delivery benchmark to disk: first the numbered PDF files, then one XML
 * tree whose items point to them by relative path. The content follows from the Setup values
 * alone, so equal settings give equal input. The tree is streamed section by section in a fixed
 * order, with lambdas for the file references and for the two drawing sections. Item numbers are
 * wrapped around the number of files, so many items can share one file.
 */
#include "DeliveryTree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BenchSupport.h"
#include "win/pathmap.h"

namespace dlvbench {

CString Suite(const std::string& linuxPath) { return win::ToWindowsPath(linuxPath).c_str(); }

void Ratio(const char* what, double ours, const char* reference, double theirs, double goal) {
  bench::Ratio(what, ours, reference, theirs, goal);
}

std::string Generate(const Setup& s) {
  namespace fs = std::filesystem;
  std::string files = s.dataFolder + "/documents/Dlv00001/files";
  fs::create_directories(files);
  std::string block(200 * 1024, 'x');
  char name[64];
  for (int i = 0; i < s.files; ++i) {
    std::snprintf(name, sizeof name, "/f%04d.pdf", i + 1);
    // Earlier changes stay in the block, so the third file's data starts with "abc". The modulo
    // keeps the position inside the block however many files are asked for.
    block[static_cast<size_t>(i) % block.size()] = static_cast<char>('a' + i % 26);
    std::ofstream(files + name, std::ios::binary) << "%PDF-1.4\n" << block;
  }
  // Plans number their titles with two characters, so they stay below that
  // limit; every other-documents sub-folder has a prefix of its own.
  int plans = 300;
  // The last group takes what the division by 4 leaves over, so the sum stays exact: 20,003 items
  // give 300 plans, three groups of 4925 and one of 4928.
  int rest = s.items - plans;
  int drawings = rest / 4, meets = rest / 4, drawingf = rest / 4, othrs = rest - 3 * (rest / 4);
  std::string path = s.dataFolder + "/documents/Dlv00001/Dlv00001.dlv";
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
         "<criterion>TERRAK</criterion>\r\n<check_flg>1</check_flg>\r\n</manage_info>\r\n<完成図書データ>\r\n";
  // With 1000 files, item 1000 wraps back to f0001. The result is a copy because the next call
  // overwrites the shared buffer.
  auto file = [&](int i) {
    std::snprintf(name, sizeof name, "documents\\Dlv00001\\files\\f%04d.pdf", i % s.files + 1);
    return std::string(name);
  };
  // The long texts of the data tree benchmark's items, so that the tree has
  // its size.
  const char kTexts[] =
      "<内容>掘削工の施工方法について協議し、土留め工の仮設計画を変更することで合意した。"
      "作業時間帯は午前八時から午後五時までとし、騒音振動の測定結果は週ごとに報告する。"
      "近隣住民への説明会は着工前に実施する。</内容>"
      "<備考>変更の範囲は図面に示すとおり。関係書類は別途提出する。</備考>"
      "<経緯>前回の協議で保留とした事項について、現地の状況を確認したうえで再度協議した。"
      "仮設道路の幅員と排水計画の見直しを含む。</経緯>"
      "<関係者>発注者監督職員、受注者現場代理人、主任技術者、設計コンサルタント担当者</関係者>";
  const char kTitle[] = " 掘削工の施工方法について協議し、土留め工の仮設計画を変更する &amp; 確認";
  auto drawingBinder = [&](const char* element, const char* data, int count, int base) {
    out << "<" << element << " data_name=\"" << data << "\" item_type=\"binder\" DTD_version=\"03\">\r\n"
        << "<基礎情報><適用要領基準>土木200406-01</適用要領基準><図面フォルダ名>DRAWING</図面フォルダ名></基礎情報>\r\n";
    for (int i = 0; i < count; ++i)
      out << "<図面情報 no=\"" << i + 1 << "\"><図面名>平面図 " << i + 1 << " 道路改良工事（その" << i % 9 + 1
          << "）</図面名><図面ファイル名>D0PL" << i % 1000 << "Z.P21</図面ファイル名><作成者名>受注者</作成者名>"
          << "<file_path>" << file(base + i) << "</file_path><対象工種-数値>" << 100 + i % 50
          << "</対象工種-数値><対象工種-概要>工種" << i % 50 << "</対象工種-概要>" << kTexts << "</図面情報>\r\n";
    out << "</" << element << ">\r\n";
  };
  drawingBinder("発注図面", "drawings", drawings, 0);
  out << "<打合せ簿 data_name=\"meet\" item_type=\"binder\" DTD_version=\"03\">\r\n"
         "<基礎情報><適用要領基準>土木200406-01</適用要領基準><打合せ簿フォルダ名>MEET</打合せ簿フォルダ名></基礎情報>\r\n";
  for (int i = 0; i < meets; ++i) {
    out << "<打合せ簿情報 no=\"" << i + 1 << "\" folder_name=\"F" << i + 1 << "\"><シリアル番号>" << i + 1
        << "</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>打合せ " << i + 1 << kTitle
        << "</打合せ簿名称><発行日付>2026-12-01</発行日付>" << kTexts;
    // RunDataExport expects exactly s.files copied files, so there must be at least as many
    // meeting records as files; by default 4925 against 1000.
    if (i < s.files) out << "<オリジナルファイル情報><file_path>" << file(i) << "</file_path><オリジナルファイル名/></オリジナルファイル情報>";
    out << "</打合せ簿情報>\r\n";
  }
  out << "</打合せ簿>\r\n<施工計画書 data_name=\"plan\" item_type=\"binder\" DTD_version=\"03\">\r\n"
         "<基礎情報><適用要領基準>土木200406-01</適用要領基準><施工計画書フォルダ名>PLAN</施工計画書フォルダ名></基礎情報>\r\n";
  for (int i = 0; i < plans; ++i) {
    out << "<施工計画書情報 no=\"" << i + 1 << "\"><シリアル番号>" << i + 1 << "</シリアル番号><施工計画書名称>計画 "
        << i + 1 << kTitle << "</施工計画書名称>" << kTexts;
    for (int f = 0; f < 3; ++f)
      out << "<オリジナルファイル情報><file_path>" << file(i * 3 + f) << "</file_path><オリジナルファイル名/></オリジナルファイル情報>";
    out << "</施工計画書情報>\r\n";
  }
  out << "</施工計画書>\r\n";
  // The base of 7 shifts the references, so the first completed drawing points to f0008 and not to
  // f0001.
  drawingBinder("完成図面", "drawingf", drawingf, 7);
  out << "<その他資料 data_name=\"othrs\" item_type=\"binder\" DTD_version=\"03\">\r\n"
         "<基礎情報><適用要領基準>土木200406-01</適用要領基準><その他フォルダ名>OTHRS</その他フォルダ名></基礎情報>\r\n";
  const int perSub = 300;
  for (int sub = 0; sub * perSub < othrs; ++sub) {
    // file() writes into this same buffer, so the sub-folder name has to be in the stream before
    // the items below call it.
    std::snprintf(name, sizeof name, "R%02d", sub + 1);
    out << "<サブフォルダ情報 othrs_fname=\"" << name << "\"><その他サブフォルダ名/><その他サブフォルダ日本語名>種類"
        << sub + 1 << "</その他サブフォルダ日本語名>\r\n";
    // Numbering runs on across sub-folders. By default 4925 documents fill R01 to R16 with 300
    // each and leave 125 for R17.
    for (int i = sub * perSub; i < othrs && i < (sub + 1) * perSub; ++i) {
      out << "<その他資料情報><シリアル番号>" << i + 1 << "</シリアル番号><資料名>資料 " << i + 1 << "</資料名>" << kTexts;
      for (int f = 0; f < 2; ++f)
        out << "<オリジナルファイル情報><file_path>" << file(i * 2 + f) << "</file_path><オリジナルファイル名/></オリジナルファイル情報>";
      out << "</その他資料情報>\r\n";
    }
    out << "</サブフォルダ情報>\r\n";
  }
  out << "</その他資料>\r\n</完成図書データ>\r\n</dlvdata>\r\n";
  return path;
}

}  // namespace dlvbench
