// The mechanical-works family: one set of classes serves both modules of
// the family; what differs between them is one row of the table below.
#pragma once

#include <afx.h>

class CMechOption;

namespace mech {

// What differs between the modules of the family.
struct MechModule {
  const char* criterion;        // standard code ("MEKAN16")
  const char* prefix;           // lower-case prefix of every set-up file ("mekan16")
  const char* moduleFile;       // the module file whose version block stamps "dll_version"
  int ledgerCriterion;          // ledger library settings: 0 national roads, 1 agriculture
  const char* docClass;         // class names, as the module's messages show them
  const char* leftViewClass;
  const char* inXmlClass;
  const char* orgFilePageClass;
};

enum ModuleIndex { kMekan16 = 0, kAgrinMekan17 = 1, kModuleCount = 2 };

// The family's table, one row per module.
const MechModule& Module(ModuleIndex index);
// The row of a standard code; null when no module of the family has it.
const MechModule* FindModule(const CString& strCriterion);

// Names of the module's set-up files.
CString SetupFileName(const MechModule& m, const char* suffix);  // "<prefix>_<suffix>"
inline CString ListFile(const MechModule& m) { return SetupFileName(m, "list.cfg"); }
inline CString CtrlFile(const MechModule& m) { return SetupFileName(m, "ctrl.cfg"); }
inline CString ExplainFile(const MechModule& m) { return SetupFileName(m, "explain.cfg"); }
inline CString OutputCsvFile(const MechModule& m) { return SetupFileName(m, "outputcsv.cfg"); }
inline CString XmlChkFile(const MechModule& m) { return SetupFileName(m, "xmlchk.cfg"); }
inline CString OptionFile(const MechModule& m) { return SetupFileName(m, "option.xml"); }
inline CString HistoryFile(const MechModule& m) { return SetupFileName(m, "history.xml"); }
inline CString CandidateFile(const MechModule& m) { return SetupFileName(m, "candidate.xml"); }

// Resource ids of the default list files (custom type SETTING_FILE).
enum { kCandidateResource = 9000, kHistoryResource = 9001 };

// The data layout version of new and imported trees.
constexpr const char* kNewDlvVersion = "5";

// ---- Binders ---------------------------------------------------------------------------

struct BinderRow {
  const char* element;   // binder element
  const char* dataName;  // data_name
  const char* parent;    // first-level binder that holds it, or null
  const char* item;      // item element of the binder, or null (binders of binders)
  const char* xml;       // binder XML of a delivery, or null
  const char* dtd;       // its DTD, or null
};

// Every binder, first-level binders and the binders they hold, in tree order.
const BinderRow* Binders(int* pCount);
// The row of a data name; null when none.
const BinderRow* FindBinder(const CString& strDataName);

// The static name tables, each ending with an empty entry.
char** BinderDataNames();   // drawings, meet, plan, k_book, k_draw, othrs
char** BinderElements();    // 発注図面 ... その他資料
char** BookElements();      // the six B binders of 完成図書
char** BookDataNames();
char** DrawElements();      // the seven D binders of 施工図
char** DrawDataNames();

// The data names whose original-file records carry 機器コード.
bool HasDeviceCode(const CString& strDataName);

// Delivery name prefixes of the book and draw binders ("BS", ..., "DL").
const char* NamingPrefix(const CString& strDataName);

}  // namespace mech
