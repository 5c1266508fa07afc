/*
 * Decides whether texts may go into a delivery and words the findings. ChkDeliveryText is the
 * core: it tests the length, then each character against the double-byte table and the field's
 * kind, and reports the first fault. Two routes lead to it. By standard and field name,
 * GetDeliveryFieldRule reads kind and limit from the definition files; over a data tree, the
 * ChkDeliveryRecords family takes limits from the control definitions and walks each record,
 * adding a finding per faulty element. DeliveryFaultText and its neighbours turn faults into
 * messages.
 */
#include "DeliveryText.h"

#include <dirent.h>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <win/codepage.h>
#include <win/pathmap.h>

#include "NoInpChk.h"
#include "NodeOb.h"
#include "StrChk.h"

namespace {

// The double-byte codes of the delivery set: those a Shift_JIS decoder
// takes, which are the characters of JIS X 0208. Asked of the system's
// Shift_JIS converter once, as the XML readers that read a delivery use it.
class DoubleByteSet {
 public:
  // One bit per 16-bit code, 8192 bytes in all, so that a lookup costs one byte read.
  DoubleByteSet() : m_bits(0x10000 / 8, 0) {
    iconv_t cd = iconv_open("UTF-16LE", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      FillFromClasses();
      return;
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!strchk::IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        // 0x7F is never a trail byte in Shift_JIS.
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char out[8];
        char* pin = in;
        char* pout = out;
        size_t nin = 2, nout = sizeof out;
        // Puts the converter back in its initial state, so that a pair it refused cannot influence
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // nin must reach 0: a pair counts only when both bytes were taken as input.
        if (iconv(cd, &pin, &nin, &pout, &nout) != static_cast<size_t>(-1) && nin == 0) Set(lead * 256 + trail);
      }
    }
    iconv_close(cd);
  }
  bool Has(unsigned code) const { return code < 0x10000 && (m_bits[code >> 3] & (1u << (code & 7))); }

 private:
  // Code 0x8140 lands in byte 0x1028, bit 0; Has reads it back the same way.
  void Set(unsigned code) { m_bits[code >> 3] |= static_cast<unsigned char>(1u << (code & 7)); }
  // Without a converter: the full-width classes of the character checks
  // and the letters and punctuation they leave out.
  void FillFromClasses() {
    for (unsigned c = 0x8140; c <= 0xEAA4; ++c)
      if (strchk::IsZenKanji(c) || strchk::IsZenHira(c) || strchk::IsZenKata(c) || strchk::IsZenNumber(c) ||
          strchk::IsZenKigou(c) || (c >= 0x8140 && c <= 0x81FC) || (c >= 0x8260 && c <= 0x8279) ||
          (c >= 0x8281 && c <= 0x829A))
        Set(c);
  }
  std::vector<unsigned char> m_bits;
};

const DoubleByteSet& Set() {
  // Built on the first double-byte lookup and kept for the life of the process.
  static const DoubleByteSet set;
  return set;
}

// Whether a character is of the field's kind; the half-width kinds take
// the classes of the character checks (the data type codes 2 to 5).
bool FitsKind(unsigned code, bool dbcs, int nKind) {
  if (nKind == DELIVERY_TEXT) return true;
  if (nKind == DELIVERY_ZENKAKU) return dbcs;
  // From here on the kinds are half-width ones, so a double-byte character fails before its code
  // is cut down to one byte.
  if (dbcs) return false;
  const auto b = static_cast<unsigned char>(code);
  switch (nKind) {
    case DELIVERY_HANKAKU:
      return strchk::IsHanUpper(b) || strchk::IsHanLower(b) || strchk::IsHanNumber(b) || strchk::IsHanKigou(b);
    case DELIVERY_HAN_UPPER_NUMBER: return strchk::IsHanUpper(b) || strchk::IsHanNumber(b);
    case DELIVERY_NUMBER: return strchk::IsHanNumber(b);
    case DELIVERY_NUMBER_HYPHEN: return strchk::IsHanNumber(b) || b == '-';
    default: return true;
  }
}

// ---- definition files --------------------------------------------------------------

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives an empty text, in which the callers simply find no entry.
  if (!in) return std::string();
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Between(const std::string& text, const std::string& tag, size_t from, size_t to) {
  size_t a = text.find("<" + tag + ">", from);
  // The opening tag must start before `to` and the closing tag must not lie beyond it; otherwise
  // an item lacking the tag would borrow the value of the next item.
  if (a == std::string::npos || a >= to) return std::string();
  a += tag.size() + 2;
  size_t b = text.find("</" + tag + ">", a);
  return b == std::string::npos || b > to ? std::string() : text.substr(a, b - a);
}

std::string Attr(const std::string& tag, const char* name) {
  // The leading space makes the name match whole: asking for size does not hit maxsize. The value
  // has to stand in double quotes.
  std::string key = std::string(" ") + name + "=\"";
  size_t a = tag.find(key);
  if (a == std::string::npos) return std::string();
  a += key.size();
  size_t b = tag.find('"', a);
  return b == std::string::npos ? std::string() : tag.substr(a, b - a);
}

std::string Folder(const char* pszFolder) {
  // A folder as the file system names it, or as the suite does.
  if (pszFolder && *pszFolder == '/') return pszFolder;
  // Other non-empty names are converted from the suite's form; null or empty falls back to MastSet
  // under the program folder.
  if (pszFolder && *pszFolder) return win::ToLinuxPath(pszFolder);
  return win::ProgramFolder() + "/MastSet";
}

// The standard's definition file and code from the standards list (UTF-8).
bool FindStandard(const std::string& folder, const std::string& standard, std::string& file, std::string& code) {
  const std::string list = ReadAll(folder + "/kijyun.xml");
  for (size_t at = list.find(u8"<項目情報>"); at != std::string::npos; at = list.find(u8"<項目情報>", at + 1)) {
    size_t end = list.find(u8"</項目情報>", at);
    if (end == std::string::npos) break;
    std::string f = Between(list, u8"値2", at, end), c = Between(list, u8"値3", at, end);
    // The caller may name the standard by its definition file, in either letter case, or by its
    // exact code. Both are handed back, as the two field lookups need one each.
    if (strcasecmp(f.c_str(), standard.c_str()) == 0 || c == standard) {
      file = f;
      code = c;
      return true;
    }
  }
  return false;
}

// A field of the standard's field definitions (UTF-8; value 3 the type
// word, value 4 the size in bytes).
bool FieldFromDefinitions(const std::string& folder, const std::string& file, const std::string& field, int& kind,
                          int& max) {
  // The name comes out of the list file and is appended to the folder; one with a slash or ".." is
  // refused, so the read stays within the folder.
  if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) return false;
  const std::string text = ReadAll(folder + "/" + file);
  for (size_t at = text.find(u8"<項目情報>"); at != std::string::npos; at = text.find(u8"<項目情報>", at + 1)) {
    size_t end = text.find(u8"</項目情報>", at);
    if (end == std::string::npos) break;
    if (Between(text, u8"値1", at, end) != field) continue;
    int typeWord = std::atoi(Between(text, u8"値3", at, end).c_str());
    max = std::atoi(Between(text, u8"値4", at, end).c_str());
    // The low byte selects the type, and bit 0x4000 matters only for types not listed. The word
    // 16384 has low byte 0 and that bit set, which makes the field full-width.
    switch (typeWord & 0xFF) {
      case 1:  // number
      case 4:  // year
        kind = DELIVERY_NUMBER;
        break;
      case 2:  // half-width code
        kind = DELIVERY_HANKAKU;
        break;
      case 3:  // date, stored as YYYYMMDD and delivered as YYYY-MM-DD
        kind = DELIVERY_NUMBER_HYPHEN;
        // The hyphens count too: 4 + 1 + 2 + 1 + 2 bytes, whatever size the definition gives for
        // the stored form.
        max = 10;
        break;
      case 10:  // number with a minus sign
        kind = DELIVERY_NUMBER_HYPHEN;
        break;
      default:
        kind = (typeWord & 0x4000) ? DELIVERY_ZENKAKU : DELIVERY_TEXT;
        break;
    }
    // ChkDeliveryText treats a negative maximum as no limit, while 0 would refuse any non-empty
    // text.
    if (max <= 0) max = -1;
    return true;
  }
  return false;
}

// A field of the document module's control definitions (code page 932):
// the first control whose data path is the field or ends in it, its input
// limit's size.
bool FieldFromControls(const std::string& folder, const std::string& code, const std::string& field, int& kind,
                       int& max) {
  // The control files are compared byte by byte in their own code page, so the UTF-8 field name is
  // converted once up front.
  const std::string sjisField = win::FromUtf8(field);
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      // The suffix is 9 bytes long, and something must stand before it. Names keep the order
      // readdir gives, which is not sorted.
      std::string n = e->d_name;
      if (n.size() > 9 && n.compare(n.size() - 9, 9, "_ctrl.cfg") == 0) names.push_back(n);
    }
    closedir(d);
  }
  for (const std::string& n : names) {
    const std::string text = ReadAll(folder + "/" + n);
    size_t root = text.find("<ctrl_info");
    if (root == std::string::npos) continue;
    // Files written for another standard are passed over by their criterion code.
    if (Attr(text.substr(root, text.find('>', root) - root), "criterion") != code) continue;
    for (size_t at = text.find("<control "); at != std::string::npos; at = text.find("<control ", at + 1)) {
      std::string tag = text.substr(at, text.find('>', at) - at);
      std::string path = Attr(tag, "data_path");
      size_t slash = path.rfind('\\');
      std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
      if (path != sjisField && last != sjisField) continue;
      size_t close = text.find("</control>", at);
      size_t limit = text.find("<input_limit", at);
      kind = DELIVERY_TEXT;
      max = -1;
      // The limit counts only if it lies before this control's end tag; otherwise it belongs to a
      // later control.
      if (limit != std::string::npos && limit < close) {
        int size = std::atoi(Attr(text.substr(limit, text.find('>', limit) - limit), "size").c_str());
        if (size > 0) max = size;
      }
      // The first matching control settles it, even without a size: the field is then known, as
      // plain text without a limit.
      return true;
    }
  }
  return false;
}

void CopyCut(char* pDest, size_t nSize, const CString& strSrc) {
  CString s = strSrc;
  // One byte is kept back for the terminator. The copy below relies on the text being at most
  // nSize - 1 bytes after this call.
  CStrChk::CorrectStringLen(s, static_cast<unsigned>(nSize - 1));
  std::memcpy(pDest, static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
  pDest[s.GetLength()] = '\0';
}

CString Attribute(CNodeOb* pNode, const char* pszName) {
  CString v;
  if (pNode) pNode->GetAttValue(pszName, &v);
  return v;
}

// The maximum lengths the control definitions give, by element name.
void ControlLimits(CNodeOb* pCtrlKind, CMapStringToString& limits) {
  if (!pCtrlKind) return;
  for (int i = 0; i < pCtrlKind->GetChildCnt(); ++i) {
    CNodeOb* c = pCtrlKind->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || c->EleName() != "control") continue;
    CString path = Attribute(c, "data_path");
    int slash = path.ReverseFind('\\');
    CString name = slash < 0 ? path : path.Mid(slash + 1);
    CString size = Attribute(c->GetChild("input_limit"), "size");
    CString known;
    // The first positive size for a name wins. The key is only the last part of the path, so
    // elements of the same name in different places share one limit.
    if (!name.IsEmpty() && std::atoi(size) > 0 && !limits.Lookup(name, known)) limits[name] = size;
  }
}

int CheckNode(CNodeOb* pKind, CNodeOb* pNode, const CString& strRecord, const CMapStringToString& limits,
              CNoInpList* pList) {
  int n = 0;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* c = pNode->GetChild(i);
    // A file_path element is skipped together with whatever lies below it.
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || c->EleName() == "file_path") continue;
    CString text;
    c->GetChildText(&text);
    CString size;
    int max = limits.Lookup(c->EleName(), size) ? std::atoi(size) : -1;
    DELIVERYTEXT_FAULT fault;
    // The kind is always DELIVERY_TEXT here, so the walk tests the character set and the length
    // but not whether a field is numeric or full-width.
    if (!text.IsEmpty() && !ChkDeliveryText(text, DELIVERY_TEXT, max, &fault)) {
      auto* p = new NOINPCHK_DATA;
      // Zeroing leaves nViewed and nKind at 0 and the unused pNode entries null, so a reader can
      // find where the chain ends.
      std::memset(p, 0, sizeof *p);
      int depth = 0;
      // Stores the faulty element first, then its parents up to but without pKind. Nodes nested
      // deeper than nine levels lose the outermost ones.
      for (CNodeOb* q = c; q && q != pKind && depth < 9; q = q->GetParentPtr()) p->pNode[depth++] = q;
      p->pDataNode = pKind;
      CopyCut(p->szDataName, sizeof p->szDataName, strRecord);
      CopyCut(p->szMessage, sizeof p->szMessage, "「" + c->EleName() + "」：" + DeliveryFaultText(fault, text));
      // The list owns the record from here on.
      pList->AddTail(p);
      ++n;
      // A faulty element gives one finding, and its own children are not visited.
      continue;
    }
    n += CheckNode(pKind, c, strRecord, limits, pList);
  }
  return n;
}

}  // namespace

extern "C" int IsDeliveryChar(unsigned nCode) {
  // CR and LF are the line breaks of items of several lines; a tab and the
  // other control characters have no place in a delivery text.
  if (nCode < 0x100) return (nCode >= 0x20 && nCode <= 0x7E) || nCode == '\r' || nCode == '\n';
  // Only double-byte codes reach the table. Single bytes above 0x7E, half-width katakana among
  // them, were refused above.
  return Set().Has(nCode) ? 1 : 0;
}

// Returns 1 for a text that passes, a null one included, and 0 at the first fault. pFault may be
// null; otherwise it is cleared first, so after a pass its nKind is 0.
extern "C" int ChkDeliveryText(const char* pszText, int nKind, int nMax, DELIVERYTEXT_FAULT* pFault) {
  DELIVERYTEXT_FAULT f;
  std::memset(&f, 0, sizeof f);
  if (pFault) *pFault = f;
  if (!pszText) return 1;
  const auto* p = reinterpret_cast<const unsigned char*>(pszText);
  const int n = static_cast<int>(std::strlen(pszText));
  // The length comes first: a text that is too long and also holds a bad character is reported as
  // too long.
  if (nMax >= 0 && n > nMax) {
    f.nKind = 2;
    f.nLength = n;
    f.nMax = nMax;
    if (pFault) *pFault = f;
    return 0;
  }
  for (int i = 0; i < n;) {
    // A lead byte at the very end has no trail byte and is taken as a single byte; being above
    // 0x7E it is then refused as a fault of one byte.
    bool dbcs = strchk::IsLeadByte(p[i]) && i + 1 < n;
    unsigned code = dbcs ? p[i] * 256u + p[i + 1] : p[i];
    int len = dbcs ? 2 : 1;
    if (!IsDeliveryChar(code) || !FitsKind(code, dbcs, nKind)) {
      f.nKind = 1;
      f.nOffset = i;
      f.nCode = code;
      // f was zeroed, so the one or two bytes copied are followed by a zero.
      std::memcpy(f.szChar, p + i, static_cast<size_t>(len));
      if (pFault) *pFault = f;
      return 0;
    }
    i += len;
  }
  return 1;
}

// Takes its names in code page 932. The definition file is asked first and the control files only
// if it lacks the field. Both outputs are written in either case, with plain text and no limit
// when the result is 0.
extern "C" int GetDeliveryFieldRule(const char* pszFolder, const char* pszStandard, const char* pszField, int* pKind,
                                    int* pMax) {
  int kind = DELIVERY_TEXT, max = -1;
  bool found = false;
  if (pszStandard && pszField) {
    const std::string folder = Folder(pszFolder);
    const std::string field = win::ToUtf8(pszField);
    std::string file, code;
    if (FindStandard(folder, win::ToUtf8(pszStandard), file, code))
      found = FieldFromDefinitions(folder, file, field, kind, max) || FieldFromControls(folder, code, field, kind, max);
  }
  if (!found) kind = DELIVERY_TEXT, max = -1;
  if (pKind) *pKind = kind;
  if (pMax) *pMax = max;
  return found ? 1 : 0;
}

extern "C" int ChkStandardText(const char* pszFolder, const char* pszStandard, const char* pszField,
                               const char* pszText, DELIVERYTEXT_FAULT* pFault) {
  int kind = DELIVERY_TEXT, max = -1;
  // The result is not needed: an unknown standard or field is still checked, against the character
  // set alone.
  GetDeliveryFieldRule(pszFolder, pszStandard, pszField, &kind, &max);
  return ChkDeliveryText(pszText, kind, max, pFault);
}

namespace {
// A character fault's character: as it stands, and its code.
CString FaultChar(const DELIVERYTEXT_FAULT& fault) {
  CString ch = fault.szChar;
  // A control character is shown by its code alone.
  if (fault.nCode < 0x20 || fault.nCode == 0x7F) ch.Empty();
  CString code;
  // Code 0x8740 is shown as "87 40", a tab as "09" between empty brackets.
  if (fault.nCode > 0xFF)
    code.Format("%02X %02X", fault.nCode >> 8, fault.nCode & 0xFF);
  else
    code.Format("%02X", fault.nCode);
  return "「" + ch + "」 " + code;
}
}  // namespace

// pszText must be the text the fault was found in, since the search goes on from the fault's
// offset. With null only the first character is named, and a fault with nKind 0 gives an empty
// text.
CString DeliveryFaultText(const DELIVERYTEXT_FAULT& fault, const char* pszText, int nKind) {
  CString s;
  if (fault.nKind == 1) {
    CString chars = FaultChar(fault);
    if (pszText) {
      // The rest of the text, after the character found first.
      std::vector<unsigned> seen{fault.nCode};
      const int n = static_cast<int>(std::strlen(pszText));
      int at = fault.nOffset + (fault.nCode > 0xFF ? 2 : 1);
      DELIVERYTEXT_FAULT next;
      // Names at most five different characters. The maximum is -1, because a length fault would
      // carry no character to step over.
      while (at < n && seen.size() < 5 && !ChkDeliveryText(pszText + at, nKind, -1, &next)) {
        if (std::find(seen.begin(), seen.end(), next.nCode) == seen.end()) {
          seen.push_back(next.nCode);
          chars += "、" + FaultChar(next);
        }
        // next.nOffset counts from `at`, not from the start of the text. With at = 6 and a
        // single-byte fault at offset 3, the search resumes at 6 + 3 + 1 = 10. A repeated
        // character is stepped over without being listed again.
        at += next.nOffset + (next.nCode > 0xFF ? 2 : 1);
      }
    }
    s.Format("ﾃﾞｰﾀの型が間違っています（使えない文字%s）", static_cast<LPCTSTR>(chars));
  } else if (fault.nKind == 2) {
    s.Format("ﾃﾞｰﾀｻｲｽﾞを超えています（%d バイト、最大 %d バイト）", fault.nLength, fault.nMax);
  }
  return s;
}

CString DeliveryFindingLine(const CString& strRecord, const CString& strField, const DELIVERYTEXT_FAULT& fault,
                            const char* pszText, int nKind) {
  return "「" + strRecord + "」 " + strField + "：" + DeliveryFaultText(fault, pszText, nKind);
}

CString DeliveryFindingsMessage(const CStringArray& lines, int nShown) {
  CString s = "提出データに使えない文字、または長すぎるデータがあります。\n修正してから出力してください。何も出力していません。\n";
  int n = static_cast<int>(lines.GetSize());
  for (int i = 0; i < n && i < nShown; ++i) s += "\n" + lines[i];
  // With 12 lines and nShown 10, ten are listed and the last line speaks of 2 more.
  if (n > nShown) {
    CString more;
    more.Format("\n…ほか %d 件", n - nShown);
    s += more;
  }
  return s;
}

namespace {

// One record with the limits already read.
int CheckRecord(CNodeOb* pKind, CNodeOb* pRecord, const CString& strNameItem, const CMapStringToString& limits,
                CNoInpList* pList) {
  CString name;
  if (!strNameItem.IsEmpty()) pRecord->GetChildText(strNameItem, &name);
  // An unnamed record, or a definition without a name item, shows up under its element name.
  if (name.IsEmpty()) name = pRecord->EleName();
  // Without a kind node the record's parent takes its place, both as pDataNode and as the end of
  // the node chain.
  return CheckNode(pKind ? pKind : pRecord->GetParentPtr(), pRecord, name, limits, pList);
}

// The element of a record that names it in the findings.
CString NameItem(CNodeOb* pKindDef) {
  // Two steps: chk_node names the record's definition under the kind, and that definition's
  // dataname names the element. If either is lacking the result is empty, and CheckRecord falls
  // back.
  CString strRecord = Attribute(pKindDef, "chk_node");
  CNodeOb* pRecordDef = pKindDef && !strRecord.IsEmpty() ? pKindDef->GetChild(static_cast<LPCTSTR>(strRecord)) : nullptr;
  return Attribute(pRecordDef, "dataname");
}

}  // namespace

int ChkDeliveryRecord(CNodeOb* pKind, CNodeOb* pRecord, CNodeOb* pKindDef, CNodeOb* pCtrlKind, CNoInpList* pList) {
  // Passes the one pointer as an array of one; a null record is skipped there and gives 0.
  return ChkDeliveryRecords(pKind, &pRecord, 1, pKindDef, pCtrlKind, pList);
}

int ChkDeliveryRecords(CNodeOb* pKind, CNodeOb* const* pRecords, int nRecords, CNodeOb* pKindDef, CNodeOb* pCtrlKind,
                       CNoInpList* pList) {
  if (!pRecords || !pList) return 0;
  CMapStringToString limits;
  // Limits and name item are read once, ahead of the loop, as they are the same for all records of
  // the call.
  ControlLimits(pCtrlKind, limits);
  const CString strNameItem = NameItem(pKindDef);
  int n = 0;
  for (int i = 0; i < nRecords; ++i)
    if (pRecords[i]) n += CheckRecord(pKind, pRecords[i], strNameItem, limits, pList);
  return n;
}

int ChkDeliveryTexts(CNodeOb* pKind, CNodeOb* pKindDef, CNodeOb* pCtrlKind, CNoInpList* pList) {
  // Unlike ChkDeliveryRecords this needs the kind node, since the records are its element
  // children.
  if (!pKind || !pList) return 0;
  CMapStringToString limits;
  ControlLimits(pCtrlKind, limits);
  const CString strNameItem = NameItem(pKindDef);
  int n = 0;
  for (int i = 0; i < pKind->GetChildCnt(); ++i) {
    CNodeOb* x = pKind->GetChild(i);
    if (x->GetNodeType() == CNodeOb::NODE_ELEMENT) n += CheckRecord(pKind, x, strNameItem, limits, pList);
  }
  return n;
}
