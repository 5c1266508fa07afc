#include "DeliveryFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace fixture {

namespace {

void MakeDirs(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty()) mkdir(cur.c_str(), 0755);
    }
    if (i < path.size()) cur += path[i];
  }
}

std::string Esc(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&') o += "&amp;";
    else if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else o += c;
  }
  return o;
}

std::string El(const std::string& name, const std::string& value) {
  return "<" + name + ">" + Esc(value) + "</" + name + ">\r\n";
}

const char* kPhotoDtd05 =
    "<!ELEMENT photodata (基礎情報,写真情報+,ソフトメーカ用TAG*)>\r\n"
    "<!ATTLIST photodata DTD_version CDATA #FIXED \"05\">\r\n"
    "<!ELEMENT 基礎情報 (写真フォルダ名,参考図フォルダ名?,適用要領基準)>\r\n"
    "<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図フォルダ名 (#PCDATA)>\r\n"
    "<!ELEMENT 適用要領基準 (#PCDATA)>\r\n"
    "<!ELEMENT 写真情報 (写真ファイル情報,撮影工種区分,付加情報*,撮影情報,代表写真?,施工管理値?,請負者説明文?)>\r\n"
    "<!ELEMENT 写真ファイル情報 (シリアル番号,写真ファイル名,写真ファイル日本語名?,メディア番号)>\r\n"
    "<!ELEMENT シリアル番号 (#PCDATA)>\r\n"
    "<!ELEMENT 写真ファイル名 (#PCDATA)>\r\n"
    "<!ELEMENT 写真ファイル日本語名 (#PCDATA)>\r\n"
    "<!ELEMENT メディア番号 (#PCDATA)>\r\n"
    "<!ELEMENT 撮影工種区分 (写真-大分類,写真区分?,工種?,種別?,細別?,写真タイトル,工種区分予備*)>\r\n"
    "<!ELEMENT 写真-大分類 (#PCDATA)>\r\n"
    "<!ELEMENT 写真区分 (#PCDATA)>\r\n"
    "<!ELEMENT 工種 (#PCDATA)>\r\n"
    "<!ELEMENT 種別 (#PCDATA)>\r\n"
    "<!ELEMENT 細別 (#PCDATA)>\r\n"
    "<!ELEMENT 写真タイトル (#PCDATA)>\r\n"
    "<!ELEMENT 工種区分予備 (#PCDATA)>\r\n"
    "<!ELEMENT 付加情報 (参考図ファイル名,参考図ファイル日本語名?,参考図タイトル,付加情報予備*)>\r\n"
    "<!ELEMENT 参考図ファイル名 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図ファイル日本語名 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図タイトル (#PCDATA)>\r\n"
    "<!ELEMENT 付加情報予備 (#PCDATA)>\r\n"
    "<!ELEMENT 撮影情報 (撮影箇所?,撮影年月日)>\r\n"
    "<!ELEMENT 撮影箇所 (#PCDATA)>\r\n"
    "<!ELEMENT 撮影年月日 (#PCDATA)>\r\n"
    "<!ELEMENT 代表写真 (#PCDATA)>\r\n"
    "<!ELEMENT 施工管理値 (#PCDATA)>\r\n"
    "<!ELEMENT 請負者説明文 (#PCDATA)>\r\n"
    "<!ELEMENT ソフトメーカ用TAG (#PCDATA)>\r\n";

const char* kPhotoDtd04 =
    "<!ELEMENT photodata (基礎情報,工事情報,写真情報+)>\r\n"
    "<!ELEMENT 基礎情報 (DTDバージョン,写真フォルダ名,参考図フォルダ名)>\r\n"
    "<!ELEMENT DTDバージョン (#PCDATA)>\r\n"
    "<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図フォルダ名 (#PCDATA)>\r\n"
    "<!ELEMENT 工事情報 (工事名称,発注年度,工事番号,請負者名)>\r\n"
    "<!ELEMENT 工事名称 (#PCDATA)>\r\n"
    "<!ELEMENT 発注年度 (#PCDATA)>\r\n"
    "<!ELEMENT 工事番号 (#PCDATA)>\r\n"
    "<!ELEMENT 請負者名 (#PCDATA)>\r\n"
    "<!ELEMENT 写真情報 (シリアル番号,写真ファイル名,写真タイトル,写真整理フラグ?,メディア番号,写真-大分類,写真区分,"
    "工種?,種別?,細別?,参考図1?,参考図2?,参考図3?,撮影箇所?,撮影年月日?)>\r\n"
    "<!ELEMENT シリアル番号 (#PCDATA)>\r\n"
    "<!ELEMENT 写真ファイル名 (#PCDATA)>\r\n"
    "<!ELEMENT 写真タイトル (#PCDATA)>\r\n"
    "<!ELEMENT 写真整理フラグ (#PCDATA)>\r\n"
    "<!ELEMENT メディア番号 (#PCDATA)>\r\n"
    "<!ELEMENT 写真-大分類 (#PCDATA)>\r\n"
    "<!ELEMENT 写真区分 (#PCDATA)>\r\n"
    "<!ELEMENT 工種 (#PCDATA)>\r\n"
    "<!ELEMENT 種別 (#PCDATA)>\r\n"
    "<!ELEMENT 細別 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図1 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図2 (#PCDATA)>\r\n"
    "<!ELEMENT 参考図3 (#PCDATA)>\r\n"
    "<!ELEMENT 撮影箇所 (#PCDATA)>\r\n"
    "<!ELEMENT 撮影年月日 (#PCDATA)>\r\n";

const char* kIndexDtd03 =
    "<!ELEMENT constdata (基礎情報,工事件名等,場所情報,発注者情報,請負者情報,予備*,ソフトメーカ用TAG*)>\r\n"
    "<!ATTLIST constdata DTD_version CDATA #FIXED \"03\">\r\n"
    "<!ELEMENT 基礎情報 (メディア番号,メディア総枚数,写真フォルダ名)>\r\n"
    "<!ELEMENT メディア番号 (#PCDATA)>\r\n"
    "<!ELEMENT メディア総枚数 (#PCDATA)>\r\n"
    "<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n"
    "<!ELEMENT 工事件名等 (発注年度,工事番号,工事名称,工事分野,工事業種,工種-工法型式+,工事内容)>\r\n"
    "<!ELEMENT 発注年度 (#PCDATA)>\r\n"
    "<!ELEMENT 工事番号 (#PCDATA)>\r\n"
    "<!ELEMENT 工事名称 (#PCDATA)>\r\n"
    "<!ELEMENT 工事分野 (#PCDATA)>\r\n"
    "<!ELEMENT 工事業種 (#PCDATA)>\r\n"
    "<!ELEMENT 工種-工法型式 (工種,工法型式+)>\r\n"
    "<!ELEMENT 工種 (#PCDATA)>\r\n"
    "<!ELEMENT 工法型式 (#PCDATA)>\r\n"
    "<!ELEMENT 工事内容 (#PCDATA)>\r\n"
    "<!ELEMENT 場所情報 (測地系,水系-路線情報*,住所情報+)>\r\n"
    "<!ELEMENT 測地系 (#PCDATA)>\r\n"
    "<!ELEMENT 水系-路線情報 (対象水系路線名?,対象河川コード*,測点情報*,距離標情報*)>\r\n"
    "<!ELEMENT 対象水系路線名 (#PCDATA)>\r\n"
    "<!ELEMENT 対象河川コード (#PCDATA)>\r\n"
    "<!ELEMENT 測点情報 (起点側測点-n?,終点側測点-n?)>\r\n"
    "<!ELEMENT 起点側測点-n (#PCDATA)>\r\n"
    "<!ELEMENT 終点側測点-n (#PCDATA)>\r\n"
    "<!ELEMENT 距離標情報 (起点側距離標-n?,終点側距離標-n?)>\r\n"
    "<!ELEMENT 起点側距離標-n (#PCDATA)>\r\n"
    "<!ELEMENT 終点側距離標-n (#PCDATA)>\r\n"
    "<!ELEMENT 住所情報 (住所コード,住所)>\r\n"
    "<!ELEMENT 住所コード (#PCDATA)>\r\n"
    "<!ELEMENT 住所 (#PCDATA)>\r\n"
    "<!ELEMENT 発注者情報 (発注者-大分類,発注者コード)>\r\n"
    "<!ELEMENT 発注者-大分類 (#PCDATA)>\r\n"
    "<!ELEMENT 発注者コード (#PCDATA)>\r\n"
    "<!ELEMENT 請負者情報 (請負者名,請負者コード)>\r\n"
    "<!ELEMENT 請負者名 (#PCDATA)>\r\n"
    "<!ELEMENT 請負者コード (#PCDATA)>\r\n"
    "<!ELEMENT 予備 (#PCDATA)>\r\n"
    "<!ELEMENT ソフトメーカ用TAG (#PCDATA)>\r\n";

std::string IndexXml(const Delivery& d) {
  std::string x = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  x += "<!DOCTYPE constdata SYSTEM \"INDE_C03.DTD\">\r\n<constdata DTD_version=\"03\">\r\n";
  x += "<基礎情報>\r\n" + El("メディア番号", "1") + El("メディア総枚数", "1") + El("写真フォルダ名", "PHOTO") +
       "</基礎情報>\r\n";
  x += "<工事件名等>\r\n" + El("発注年度", "2023") + El("工事番号", "0001") + El("工事名称", d.kojiName) +
       El("工事分野", "道路維持") + El("工事業種", "一般土木工事");
  for (const std::string& k : d.kojiKoshu)
    x += "<工種-工法型式>\r\n" + El("工種", k) + El("工法型式", k + "A") + El("工法型式", k + "B") +
         "</工種-工法型式>\r\n";
  x += El("工事内容", "道路の改良") + "</工事件名等>\r\n";
  x += "<場所情報>\r\n" + El("測地系", "01");
  x += "<水系-路線情報>\r\n<測点情報>\r\n" + El("起点側測点-n", "10") + El("終点側測点-n", "20") +
       "</測点情報>\r\n" + El("対象水系路線名", "国道1号") + "</水系-路線情報>\r\n";
  x += "<住所情報>\r\n" + El("住所コード", "13101") + El("住所", "千代田区") + "</住所情報>\r\n";
  x += "</場所情報>\r\n";
  x += "<発注者情報>\r\n" + El("発注者-大分類", "市区町村") + El("発注者コード", "99") + "</発注者情報>\r\n";
  x += "<請負者情報>\r\n" + El("請負者名", "株式会社テスト建設") + El("請負者コード", "12345") + "</請負者情報>\r\n";
  for (const std::string& y : d.kojiYobi) x += El("予備", y);
  x += "</constdata>\r\n";
  return x;
}

}  // namespace

std::string PhotoXmlText(const Delivery& d, const std::vector<Photo>& photos) {
  std::string x = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  if (!d.doctypeName.empty()) x += "<!DOCTYPE photodata SYSTEM \"" + d.doctypeName + "\">\r\n";
  x += "<photodata>\r\n";
  if (d.style == kOld) {
    x += "<基礎情報>\r\n" + El("DTDバージョン", "04") + El("写真フォルダ名", "PHOTO\\PIC") +
         El("参考図フォルダ名", "PHOTO\\DRA") + "</基礎情報>\r\n";
    x += "<工事情報>\r\n" + El("工事名称", d.kojiName) + El("発注年度", "2003") + "</工事情報>\r\n";
  } else {
    x += "<基礎情報>\r\n" + El("写真フォルダ名", "PHOTO/PIC") + El("参考図フォルダ名", "PHOTO/DRA") +
         El("適用要領基準", "土木200910-01") + "</基礎情報>\r\n";
  }
  int serial = 1;
  for (const Photo& p : photos) {
    x += "<写真情報>\r\n";
    if (d.style == kOld) {
      x += El("シリアル番号", std::to_string(serial++)) + El("写真ファイル名", p.file) + El("写真タイトル", p.title);
      if (!p.flag.empty()) x += El("写真整理フラグ", p.flag);
      x += El("メディア番号", p.media) + El("写真-大分類", "工事") + El("写真区分", p.kubun);
      if (!p.omitClassItems) x += El("工種", p.koshu) + El("種別", p.shubetsu) + El("細別", p.saibetsu);
      int n = 1;
      for (const Drawing& dr : p.drawings) x += El("参考図" + std::to_string(n++), dr.file);
      if (!p.location.empty()) x += El("撮影箇所", p.location);
      x += El("撮影年月日", "20030401");
    } else {
      x += "<写真ファイル情報>\r\n" + El("シリアル番号", std::to_string(serial++)) + El("写真ファイル名", p.file) +
           El("メディア番号", p.media) + "</写真ファイル情報>\r\n";
      x += "<撮影工種区分>\r\n" + El("写真-大分類", "工事") + El("写真区分", p.kubun);
      if (!p.omitClassItems) x += El("工種", p.koshu) + El("種別", p.shubetsu) + El("細別", p.saibetsu);
      x += El("写真タイトル", p.title);
      for (const std::string& y : p.yobi) x += El("工種区分予備", y);
      x += "</撮影工種区分>\r\n";
      for (const Drawing& dr : p.drawings)
        x += "<付加情報>\r\n" + El("参考図ファイル名", dr.file) + El("参考図タイトル", dr.title) + "</付加情報>\r\n";
      x += "<撮影情報>\r\n";
      if (!p.location.empty()) x += El("撮影箇所", p.location);
      x += El("撮影年月日", "2023-04-01") + "</撮影情報>\r\n";
      if (!p.daihyo.empty()) x += El("代表写真", p.daihyo);
    }
    x += "</写真情報>\r\n";
  }
  x += d.extraPhotoXml;
  x += "</photodata>\r\n";
  return x;
}

void WriteText(const std::string& path, const std::string& text) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

namespace {

// An Exif block (APP1 body, little-endian) with the Exif version and, when
// given, the original date and time.
std::string ExifBlock(const std::string& version, const std::string& shot) {
  std::string t = "II*";
  t += '\0';
  auto u16 = [&](unsigned v) { t += (char)(v & 255); t += (char)(v >> 8); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  u32(8);
  // IFD0: the Exif IFD pointer only.
  u16(1);
  u16(0x8769); u16(4); u32(1); u32(26);
  u32(0);
  // Exif IFD at 26: version, and the date (its text after the IFD).
  unsigned entries = shot.empty() ? 1 : 2;
  u16(entries);
  u16(0x9000); u16(7); u32(4);
  t += version.substr(0, 4);
  if (!shot.empty()) {
    unsigned at = 26 + 2 + entries * 12 + 4;
    u16(0x9003); u16(2); u32((unsigned)shot.size() + 1); u32(at);
  }
  u32(0);
  if (!shot.empty()) {
    t += shot;
    t += '\0';
  }
  return std::string("Exif\0\0", 6) + t;
}

}  // namespace

void WriteJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b,
               const std::string& exifVersion, const std::string& shot) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  if (!exifVersion.empty()) {
    std::string exif = ExifBlock(exifVersion, shot);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()), (unsigned)exif.size());
  }
  std::vector<unsigned char> row((size_t)w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A little texture so that the data compresses like a photo.
      row[(size_t)x * 3] = (unsigned char)(r ^ ((x * 7 + y * 3) & 15));
      row[(size_t)x * 3 + 1] = (unsigned char)(g ^ ((x + y * 5) & 15));
      row[(size_t)x * 3 + 2] = b;
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  fclose(f);
}

Delivery Written(const std::string& folder, const std::vector<Photo>& photos, Delivery d) {
  d.root = NewFolder(folder);
  Write(d, photos);
  return d;
}

std::string NewFolder(const std::string& name) {
  const char* base = getenv("XDG_RUNTIME_DIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/photoscope-" + name;
  std::string cmd = "rm -rf '" + dir + "'";
  if (system(cmd.c_str()) != 0) throw std::runtime_error("cannot clear " + dir);
  MakeDirs(dir);
  return dir;
}

void Write(Delivery& d, const std::vector<Photo>& photos) {
  d.photoFolder = d.root + "/PHOTO";
  d.photoXml = d.photoFolder + "/PHOTO.XML";
  MakeDirs(d.photoFolder + "/PIC");
  MakeDirs(d.photoFolder + "/DRA");
  WriteText(d.photoXml, PhotoXmlText(d, photos));
  if (d.style == kOld) {
    WriteText(d.photoFolder + "/PHOTO04.DTD", kPhotoDtd04);
  } else {
    WriteText(d.photoFolder + "/PHOTO05.DTD", kPhotoDtd05);
    if (d.writeIndex) {
      WriteText(d.root + "/INDE_C03.DTD", kIndexDtd03);
      WriteText(d.root + "/INDEX_C.XML", IndexXml(d));
    }
  }
  if (d.style == kAquor) {
    std::string a = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<indexdata>\r\n<基礎情報>\r\n" +
                    El("ファイル種別", "写真") + El("バージョン", "1.0") + El("作成日付", "20230401") +
                    "</基礎情報>\r\n<インデックス情報>\r\n" + El("作成年度", "2023") + El("件名", "ダム点検") +
                    El("市町村1", "甲市") + "</インデックス情報>\r\n</indexdata>\r\n";
    WriteText(d.root + "/AQUOR_K.XML", a);
  }
  int i = 0;
  for (const Photo& p : photos) {
    ++i;
    if (p.writeFile && !p.file.empty()) {
      if (p.colour >= 0)
        WriteJpeg(d.photoFolder + "/PIC/" + p.file, p.width, p.height, (unsigned char)(p.colour >> 16),
                  (unsigned char)(p.colour >> 8), (unsigned char)p.colour);
      else
        WriteJpeg(d.photoFolder + "/PIC/" + p.file, p.width, p.height, (unsigned char)(40 * i), 120, 200);
    }
    for (const Drawing& dr : p.drawings)
      if (dr.writeFile && !dr.file.empty() && dr.file.find('%') == std::string::npos &&
          dr.file.find("..") == std::string::npos)
        WriteJpeg(d.photoFolder + "/DRA/" + dr.file, 80, 60, 200, 200, 40);
  }
}

}  // namespace fixture
