// The facility documents (設備図書) that the electrical equipment modules of
// both DTD families carry: the items of the binder 設備図書, their original
// files, their delivery names and their renumbering. The document classes
// of the families call these; what differs between the families is passed
// in (the record layout, the hints they send).
#pragma once

#include <afx.h>

class CBaseDoc;
class CNodeOb;
class CNodeList;

namespace facility {

extern const char kBinder[];     // 設備図書
extern const char kItem[];       // 設備図書情報
extern const char kOrgFile[];    // オリジナルファイル情報
extern const char kNameEle[];    // 設備図書オリジナルファイル名
enum { kLimit = 359 };           // items per binder, original files per item

// The record layout of an original file: the newer family adds the file's
// Japanese name after its name.
struct RecordLayout {
  bool jpName;
};

// Appends the record of a stored file to the item: name, (Japanese name,)
// creating software, content (the name without extension) and file_path.
CNodeOb* AddRecord(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strPath, RecordLayout layout);
// A new empty file of that name in the item's folder and its record. A
// clash asks the user: 上書き moves the old file to the trash and adds no
// record (the old record describes the file), another name stores it under
// the first free name, cancel makes nothing. strPath: the file made (empty
// when none).
CNodeOb* CreateOrgFile(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strFileName, CString& strPath,
                       RecordLayout layout);
// A copy of a source file in the item's folder (under strDestName's name
// part, the source's when empty, with the source's extension) and its
// record; the clash is handled as by CreateOrgFile. Null when the copy
// fails.
CNodeOb* AddOrgFile(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strSource, CString& strPath,
                    const CString& strDestName, RecordLayout layout);
// The group その他 of a new item: the two explanations and three 予備 1-3.
CNodeOb* AddOtherGroup(CNodeOb* pItem);
// Fits a new item's name to the control definition of facility_name
// (correction and size). A missing definition is reported with strWho's
// text and leaves the name as it was; an empty name stays empty.
void FitName(CBaseDoc* pDoc, CString& strName, const char* pszWho);
// Deletes the files of the listed records (only inside the construction's
// folder: a file_path leading elsewhere deletes nothing) and removes the
// records from the item; a record whose file is already gone goes too.
void DeleteOrgFiles(CBaseDoc* pDoc, CNodeOb* pItem, CNodeList* pRecords);
// Numbers the records 1, 2, 3 ... in the listed order and sorts their item's
// children by number; the item, or null for an empty list.
CNodeOb* Renumber(CNodeList* pRecords);

// ---- Delivery names ---------------------------------------------------------------------
// Numbers the items of a binder of titles (meet, plan, othrs, facility)
// 1, 2, 3 ... in their order: attribute "no" and a fresh シリアル番号.
// 0 for a null binder or another kind.
int NumberItems(CNodeOb* pBinder);
// Names an item's records "FCL<item>_<file><EXT>" (the two-character numbers
// of the delivery, the whole extension of file_path in upper case). Past
// Z9 (359) no name is given and the binder is named in a message; 0 then.
int NameRecords(int nSerial, CNodeList* pRecords);
// Numbers the items and names every record of the binder; 0 for a null
// binder or when a number ran out.
int NameBinder(CNodeOb* pBinder);
// Renumbers the items read into a binder, their 予備 and their records.
int RepairItems(CNodeOb* pBinder, const char* pszItem);

}  // namespace facility
