// The DTD 02 family of document modules: one set of classes serves every
// module of the family; what differs between them is one row of the table
// below.
#pragma once

#include <afx.h>

class CNodeOb;

namespace d02 {

// A binder of a module and what a delivery makes of it.
struct Kind {
  const char* dataName;  // data_name of the binder
  const char* element;   // binder element under 完成図書データ
  const char* item;      // item element
  const char* xml;       // binder XML of a delivery, null when delivered as files only
  const char* dtd;       // its DTD, null when none
  const char* nameEle;   // element that holds a file's delivery name
  const char* folder;    // folder of the construction's documents
};

// What a module does its own way. A null or zero member keeps the
// family's way.
struct Own {
  const char* drawKeepPlace;          // storage-place element under その他 of a new drawing item
  const char* const* meetTypes;       // the meeting-record types, ending with null
  int variant02N;                     // 1: folder XMLs of the 02N layout (DTD_version "02_200304")
  const char* binderItemType;         // item_type of the binders of a new tree
  int newFileLayout;                  // layout number of a new empty original file
  const char* const* othrsKinds;      // built-in other-document kinds, ending with null, never
  const char* const* othrsPrefixes;   //   read from or written to the option file; their prefixes
  const char* const* folderKeys;      // add-file folder keys (without "_path") in file order, ending with null
  int binderRepairDropsNames;           // the 特記仕様書 repair also removes the file name and number
  int othrsFolder;                      // 1: the completion drawings may hold the OTHRS folder ("othrs_folder")
  const char* const (*placeRows)[2];    // rows {label, folder key} of the file-place option page, ending
                                        //   with a null label; null: the family's rows
  int placesLast;                       // 1: the file-place page is the last page of the option dialog
  const char* const (*othrsTabs)[2];    // {tab name, folder key} of the other-document tabs with folders
                                        //   of their own, ending with a null tab; null: the family's
  CRuntimeClass* (*drawingView)();      // item view of the drawing kinds; null: the family's
};

// What differs between the modules of the family.
struct D02Module {
  const char* criterion;     // standard code ("AQUOR")
  const char* prefix;        // lower-case prefix of every set-up file ("aquor")
  const char* moduleFile;    // the module file whose version block stamps "dll_version"
  const char* docClass;      // class names, as the module's messages show them
  const char* frameClass;
  const char* viewClass;
  const char* inXmlClass;
  unsigned historyResource;    // SETTING_FILE resources of the default lists
  unsigned candidateResource;
  int layoutNumber;            // element layout number of the title and file operations
  const char* indexDtd;        // the index DTD an import requires beside INDEX_C.XML
  const char* techIndexFile;   // the module's own index file of a delivery, or null
  const char* othrsPrefixes;   // default other-document prefixes, "|"-separated
  const Kind* kinds;           // the binders after the technical information index, in tree order
  int kindCount;
  char** dataNames;            // the document's name tables, each ending with an empty or a null entry
  char** dataNamesJp;
  const Own* own;              // null: nothing of its own
};

enum ModuleIndex { kAquor = 0, kAgrin = 1, kLandor = 2, kHarbo = 3, kVoltra = 4, kRepra = 5, kModuleCount = 6 };

const D02Module& Module(ModuleIndex index);
// The row of a standard code; null when no module of the family has it.
const D02Module* FindModule(const CString& strCriterion);

CString SetupFileName(const D02Module& m, const char* suffix);  // "<prefix>_<suffix>"
inline CString XmlChkFile(const D02Module& m) { return SetupFileName(m, "xmlchk.cfg"); }
inline CString OptionFile(const D02Module& m) { return SetupFileName(m, "option.xml"); }
inline CString HistoryFile(const D02Module& m) { return SetupFileName(m, "history.xml"); }
inline CString CandidateFile(const D02Module& m) { return SetupFileName(m, "candidate.xml"); }

// The layout version of new trees and the one an import writes.
constexpr const char* kNewDlvVersion = "2";
constexpr const char* kImportDlvVersion = "5";

// ---- What a module does its own way --------------------------------------------

// The storage-place element of new drawing items; null: the framework's.
const char* DrawKeepPlace(const D02Module& m);
// 1 when the folder XMLs are the 02N variant.
int XmlVariant(const D02Module& m);
// The DTD_version a binder of old other documents carries.
const char* OthrsDtdVersion(const D02Module& m);
// The layout number of a new empty original file.
int NewFileLayout(const D02Module& m);
// The element of the 特記仕様書 binder (特記仕様書, or the
// module's own name).
const char* SpecBinder(const D02Module& m);
// Whether the module has the technical information index.
inline bool HasTechIndex(const D02Module& m) { return m.techIndexFile != nullptr; }
// Whether the completion drawings may hold the OTHRS folder of original
// drawing files (data kind "othrs_folder").
inline bool HasOthrsFolder(const D02Module& m) { return m.own && m.own->othrsFolder; }

// The 特記仕様書 repair of a module whose repair also drops
// the file name and number: every item of the binder loses its delivery
// and drawing elements and is numbered from 1. 1 done, 0 without binder.
int RepairSpecDroppingNames(CNodeOb* pTree, const D02Module& m, const CString& strItem);

// ---- Binders and what a delivery makes of them ---------------------------------

// The module's binders in tree order (the technical information index is
// not among them).
const Kind* Kinds(const D02Module& m, int* pCount);
const Kind* FindKind(const D02Module& m, const CString& strDataName);

// The technical information index.
extern const char kTechKind[];      // "techinfo"
extern const char kTechBinder[];    // 技術情報インデックス
extern const char kTechItem[];      // インデックス情報
extern const char kTechDtd[];       // "AQUOR_K.DTD", beside the index in the delivery root

// The facility documents' binder (Voltra).
extern const char kFacilityKind[];  // "facility"
// The 42 elements of a new index, in order.
const char* const* TechElements(int* pCount);

}  // namespace d02
