// Texts that go into a delivery, checked before anything is written.
//
// A delivery's XML files are Shift_JIS and the delivery standards allow the
// full-width characters of JIS X 0208 and the half-width letters, digits
// and symbols of ASCII. Everything else is refused: half-width katakana,
// control characters, and the code page 932 extensions that no Shift_JIS
// reader holds (circled numbers, Roman numerals and unit signs of the 0x87
// row, the extension kanji such as 髙 or 﨑, the user-defined area), a tab.
// CR and LF (the line breaks of items of several lines) pass. A text that
// passes is readable by any Shift_JIS XML reader.
//
// On top of that set each field has the character kind and the maximum
// length in bytes its standard gives it.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;
class CNoInpList;

// Character kinds of a field, numbered as the data type codes of
// ChkStringData: 0 full-width characters and half-width letters, digits and
// symbols; 1 full-width characters only; 2 half-width letters, digits and
// symbols; 3 half-width capitals and digits; 4 half-width digits; 5
// half-width digits and the hyphen. The half-width kinds take the classes of
// the character checks; the full-width kinds take every character of JIS X
// 0208, also the full-width letters, digits and ASCII-like punctuation that
// the photo records keep as typed.
enum {
  DELIVERY_TEXT = 0,
  DELIVERY_ZENKAKU = 1,
  DELIVERY_HANKAKU = 2,
  DELIVERY_HAN_UPPER_NUMBER = 3,
  DELIVERY_NUMBER = 4,
  DELIVERY_NUMBER_HYPHEN = 5,
};

// What is wrong with a text; a plain record, so that callers that bind the
// library at run time can pass one.
struct DELIVERYTEXT_FAULT {
  int nKind;        // 0 the text fits; 1 a character it may not hold; 2 too long
  int nOffset;      // kind 1: byte offset of the character in the text
  char szChar[8];   // kind 1: the character as it stands (code page 932), zero-ended
  unsigned nCode;   // kind 1: its code (lead byte * 256 + trail byte, or the byte)
  int nLength;      // kind 2: the text's length in bytes
  int nMax;         // kind 2: the field's maximum in bytes
};

extern "C" {

// 1 when the character of that code belongs to the delivery set (a
// double-byte character as lead * 256 + trail).
int IsDeliveryChar(unsigned nCode);

// Checks a code page 932 text against the delivery set, the field's kind
// (DELIVERY_*) and its maximum length in bytes (negative: no limit). 1 when
// it fits; 0 otherwise, with the first fault in *pFault when given: a text
// too long is reported before its characters. A null text fits.
int ChkDeliveryText(const char* pszText, int nKind, int nMax, DELIVERYTEXT_FAULT* pFault);

// The kind and the maximum length a standard gives a field: looked up in
// the standards list "kijyun.xml" of the definition folder by the
// standard's code ("LANDOR") or its definition file ("landor.xml"; where
// standards share a file, the first of them: the code is the surer); the
// field (code page 932, for example "写真タイトル" or "工事名称") in the
// standard's field definitions, else in the control definitions of its
// document module ("<name>_ctrl.cfg", the control whose data path ends in
// the field). A null folder is the program folder's "MastSet"; a folder is
// given as the file system names it ("/...") or as the suite does. 1 when the
// field was found; otherwise 0 with *pKind = DELIVERY_TEXT and *pMax = -1
// (the delivery set, no length), which is also how the caller may check.
int GetDeliveryFieldRule(const char* pszFolder, const char* pszStandard, const char* pszField, int* pKind,
                         int* pMax);

// The two above in one: whether the text fits the field of that standard.
int ChkStandardText(const char* pszFolder, const char* pszStandard, const char* pszField, const char* pszText,
                    DELIVERYTEXT_FAULT* pFault);
}

// The fault in words: "ﾃﾞｰﾀの型が間違っています（使えない文字「①」 87 40）" or
// "ﾃﾞｰﾀｻｲｽﾞを超えています（300 バイト、最大 254 バイト）"; empty for a text that fits.
// Given the text checked (and the kind it was checked for), a character
// fault names every character of the text that may not stand there, each
// once (at most five), so that one round of corrections is enough.
CString DeliveryFaultText(const DELIVERYTEXT_FAULT& fault, const char* pszText = nullptr, int nKind = DELIVERY_TEXT);

// One line of a list of findings: "「record」 field：fault text".
CString DeliveryFindingLine(const CString& strRecord, const CString& strField, const DELIVERYTEXT_FAULT& fault,
                            const char* pszText = nullptr, int nKind = DELIVERY_TEXT);

// The message that stops a delivery: the heading, then the lines (at most
// nShown of them, then how many more).
CString DeliveryFindingsMessage(const CStringArray& lines, int nShown = 20);

// Every text of a data kind's records (a data tree node whose children are
// the records) against the delivery set and, where the kind's control
// definitions (a "data" node of a "_ctrl.cfg" tree, may be null) give an
// element a maximum length, that length. The record definition of the
// kind's check definition (may be null) names the records as the required
// items check does. One finding per offending element, appended to the
// list in the required items check's record form; element names go into
// the message. "file_path" (the stored file's own path, not delivered) is
// not looked at. The number of findings.
int ChkDeliveryTexts(CNodeOb* pKind, CNodeOb* pKindDef, CNodeOb* pCtrlKind, CNoInpList* pList);
// The same for one record (findings' node paths end below pKind, or below
// the record's parent when pKind is null).
int ChkDeliveryRecord(CNodeOb* pKind, CNodeOb* pRecord, CNodeOb* pKindDef, CNodeOb* pCtrlKind, CNoInpList* pList);
// The same for several records of one kind (null ones are passed over),
// with the kind's definitions read once for all of them.
int ChkDeliveryRecords(CNodeOb* pKind, CNodeOb* const* pRecords, int nRecords, CNodeOb* pKindDef, CNodeOb* pCtrlKind,
                       CNoInpList* pList);
