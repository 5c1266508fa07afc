// Character classes of the delivery standards, checks of texts against rule
// texts ("ZEN_KANJI|HAN_NUMBER"...), corrections, and the same-file-name check.
// All texts are code page 932; lengths are byte counts.
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

#include <string>
#include <unordered_map>

class CStrChk {
 public:
  // Keyword values: in a check a bit allows a character class, in a
  // correction it orders a conversion or a deletion.
  enum : unsigned {
    ZEN_KANJI = 0x1,
    ZEN_HIRA = 0x2,
    ZEN_KATA = 0x4,
    ZEN_ALPHA = 0x8,
    ZEN_NUMBER = 0x10,
    HAN_KATA = 0x20,
    DEL_HAN_ALPHA = 0x40,  // correction only: delete half-width letters
    HAN_NUMBER = 0x80,
    HAN_KIGOU = 0x100,
    ZEN_KIGOU = 0x200,
    HAN_HYPHEN = 0x400,
    HAN_UPPER = 0x800,  // half-width capitals (check) / delete single-byte characters (correction)
    HAN_LOWER = 0x1000,
    HAN_ALPHA = 0x1800,
    ZENTOHAN_NUM = 0x1000,
    ZENTOHAN_ALP = 0x2000,
    ZENTOHAN_KATA = 0x4000,
    ZENTOHAN_KIGOU = 0x8000,
    HANTOZEN_NUM = 0x10000,
    HANTOZEN_ALP = 0x20000,
    HANTOZEN_KATA = 0x40000,
    HANALP_UPER = 0x80000,
    // Check only ("STRING"): every printable character a delivery holds
    // (JIS X 0208 and the printable ASCII), the controls of the building
    // repair works standard take any text in that set.
    ANY_DELIVERY = 0x100000,
  };

  CStrChk();
  virtual ~CStrChk();
  CStrChk(const CStrChk&) = default;
  CStrChk& operator=(const CStrChk&) = default;

  // The flag set of a rule text: the OR of the keywords it names.
  unsigned Resolve(const CString& strRule) const;

  // Checks.
  static int ChkString(CString strText, CString strRule);
  static int ChkZenkaku(CString strText);
  static int ChkHankakuAllNumber(CString strText);
  static int ChkHankakuAlphaNum(CString strText);
  static int ChkHankakuAllAlpha(CString strText);
  static int ChkZenkakuAllNumber(CString strText);
  static int ChkZenkakuAllAlpha(CString strText);
  static int ChkZenkakuNoString(CString strText, CString strForbidden);
  static int ChkHankakuNoString(CString strText, CString strForbidden);
  static unsigned StrRGBToNum(CString strText);
  static void StrToDate(SYSTEMTIME* pDate, CString strText);
  static void DateToStr(SYSTEMTIME date, CString* pstrOut);

  // Corrections.
  static int CorrectString(CString& strText, CString strRule);
  static int ChgZenToHanNumber(CString& strText);
  static int ChgZenToHanAlpha(CString& strText);
  static int ChgZenToHanKana(CString& strText);
  static int ChgZenToHanKigou(CString& strText);
  static int ChgHanToZenNumber(CString& strText);
  static int ChgHanToZenAlpha(CString& strText);
  static int ChgHanToZenKata(CString& strText);
  static int DelZenKanji(CString& strText);
  static int DelZenHira(CString& strText);
  static int DelZenKata(CString& strText);
  static int DelZenAlpha(CString& strText);
  static int DelZenNumber(CString& strText);
  static int DelZenKigou(CString& strText);
  static int DelHanKata(CString& strText);
  static int DelHanAlpha(CString& strText);
  static int DelHanNumber(CString& strText);
  static int DelHanKigou(CString& strText);
  static int DelZenkaku(CString& strText);
  static int DelHankaku(CString& strText);
  static int DelNgSigh(CString& strText);
  static int ChgHanAlpUpr(CString& strText);
  static int CorrectStringLen(CString& strText, unsigned nMax);
  static int CorrectNumLen(CString& strText, unsigned nWidth);

  // Same file name: 0 (path free, or changed to a free name), 1 (overwrite)
  // or -1 (cancelled).
  static int ChkSameFileName(CString& strPath, int bAsk);

 private:
  friend int ChkStringDataImpl(CString* pText, int nType, int nMax, int bCorrect);
  static int ChkString(CString strText, unsigned nFlags);
  static int CorrectString(CString& strText, unsigned nFlags);
  static int StringToken(CString strText, CStringArray& out);

  std::unordered_map<std::string, unsigned> m_keywords;
};

// Character class tests on one character (code: lead * 256 + trail for a
// double-byte character, the byte for a single-byte one).
namespace strchk {
bool IsLeadByte(unsigned char b);
bool IsZenKanji(unsigned code);
bool IsZenHira(unsigned code);
bool IsZenKata(unsigned code);
bool IsZenAlpha(unsigned code);   // capitals only
bool IsZenNumber(unsigned code);
bool IsZenKigou(unsigned code);
bool IsNgChar(unsigned code);
bool IsHanKata(unsigned char b);
bool IsHanNumber(unsigned char b);
bool IsHanKigou(unsigned char b);
bool IsHanUpper(unsigned char b);
bool IsHanLower(unsigned char b);
}  // namespace strchk

// Exported for callers that bind the library at run time.
extern "C" int ChkStringData(CString* pText, int nType, int nMax, int bCorrect);
