/*
 * Finds the libraries in the program folder that serve a delivery standard and calls them through
 * entry points looked up by name. An output set and an input set work alike: Scan loads the listed
 * libraries, Select picks the first whose GetCriterion equals the set's criterion and opens a job
 * in it, the wrappers forward to that selection, and Exit closes the job. The index files are the
 * exception, as their layout is chosen here by standard number. The pe functions use the same scan
 * to find a construction's standard and its applied guideline.
 */
#include "ModuleSet.h"

#include <win/codepage.h>
#include <win/pathmap.h>


#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "win/elfexports.h"
#include "Construction.h"
#include "IndexWriter.h"
#include "PathFunc.h"
#include "PeStrings.h"
#include "StandardModuleApi.h"

namespace {

// A missing export yields NULL, so callers test the pointer before using it. The cast is
// unchecked: T must match the signature and calling convention of the export.
template <class T>
T Proc(HMODULE m, const char* name)
{
    return reinterpret_cast<T>(GetProcAddress(m, name));
}

CString Lower(const char* kind)
{
    CString s = kind ? kind : "";
    s.MakeLower();
    return s;
}

// A module that a set has loaded stays loaded for the sets that follow: a
// delivery looks its standard up and then opens its job, each through a set
// of its own, and a library loaded afresh is mapped and linked afresh. Which
// modules a set holds is still decided by the program folder's list.
HMODULE LoadKept(const char* file)
{
    HMODULE module = LoadLibrary(file);
    if (!module) return NULL;
    static std::mutex mutex;
    static std::set<HMODULE> kept;
    std::lock_guard<std::mutex> lock(mutex);
    // insert reports true only the first time a handle is seen, so one extra reference is taken
    // per library. Each entry's Unload gives back the load above, and the count never falls to
    // zero through these entries.
    if (kept.insert(module).second) LoadLibrary(file);  // a reference never given back
    return module;
}

}  // namespace

namespace pe {

// Both kinds of set take their candidates from here. Exporting GetCriterion is what qualifies a
// library, so an input set may also list one that has output entry points only.
void ListModules(CStringArray& paths)
{
    paths.RemoveAll();
    std::string folder = win::ProgramFolder();
    if (folder.empty()) return;
    // Only libraries of the program folder named as the suite names them.
    for (const std::string& full : win::LibrariesExporting(folder, {"GetCriterion"}))
        paths.Add(win::ToWindowsPath(full).c_str());
}

// Asks the first module matching the construction's criterion which standard its documents follow.
// The construction's own code is the answer when no module matches, the entry point is absent (-1)
// or the number lies outside 0 to 12. No job is opened in the module.
int DocumentsStandard(CConstruction* con)
{
    if (!con) return 0;
    int own = con->GetEnterKbn();
    CXmlOutModuleSet modules(con->ID(), con->GetCriterionName());
    if (modules.m_strCriterion.IsEmpty() || !modules.Scan()) return own;
    for (int i = 0; i < modules.m_nCount; ++i) {
        const CXmlOutModule& m = modules.m_pEntries[i];
        if (!m.GetCriterion || m.GetCriterion() != modules.m_strCriterion) continue;
        int standard = m.DLLDeliveryStandard ? m.DLLDeliveryStandard() : -1;
        return standard >= 0 && standard <= 12 ? standard : own;
    }
    return own;
}

// Reads at most limit bytes from the start of a file. A missing, locked or unreadable file gives
// an empty string, so callers cannot tell it from an empty file.
std::string FileHead(const CString& path, size_t limit)
{
    if (!Exists(path)) return std::string();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return std::string();
    std::string head((size_t)std::min<ULONGLONG>(file.GetLength(), limit), '\0');
    UINT n = 0;
    try {
        if (!head.empty()) n = file.Read(&head[0], (UINT)head.size());
    } catch (CFileException* e) {
        // MFC throws file exceptions by pointer, and the catcher has to delete them. n is still 0
        // then, so the resize below empties the buffer.
        e->Delete();
    }
    file.Close();
    head.resize(n);
    return head;
}

// Takes the guideline from the standard's definition file by plain text search, not by parsing the
// XML: it finds the item's name, then the next <値2>, and returns what stands before the following
// "<". Thus <値2>ABC</値2> gives ABC. A missing piece gives an empty string.
CString DefinedGuideline(const KIJYUNINFO& k)
{
    if (!IsPlainName(k.strFile)) return CString();
    CString path = GetHomeDir();
    path::RemovePathDelimiter(path);
    path += "\\MastSet\\" + k.strFile;
    // Only the first 16 MB are searched.
    const std::string text = win::FromUtf8(FileHead(path, 16 << 20));
    const std::string item = "<値1>適用要領基準</値1>", open = "<値2>";
    size_t at = text.find(item);
    if (at == std::string::npos) return CString();
    at = text.find(open, at);
    // If <値2> was not found, end takes npos as well, so the single test below covers both
    // failures.
    size_t end = at == std::string::npos ? at : text.find('<', at + open.size());
    if (end == std::string::npos) return CString();
    at += open.size();
    return CString(text.c_str() + at, (int)(end - at));
}

// A module's own statement comes first, and the definition file is read only when that is empty.
// An empty answer is remembered too, which spares the module scan but not the file read on later
// calls.
CString AppliedStandard(const KIJYUNINFO& k)
{
    // Looked up once per standard code: the modules of the program folder
    // do not change while the program runs.
    static std::mutex mutex;
    static std::map<std::string, std::string> modules;
    std::string code = (LPCTSTR)k.strCriterion, text;
    bool known;
    {
        // Held only for the lookup, not during the module scan. Two threads may therefore scan for
        // the same code at once; each then stores its result under the lock.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = modules.find(code);
        known = it != modules.end();
        if (known) text = it->second;
    }
    if (!known && !code.empty()) {
        // Construction 0 is enough here, because only Scan is used; Select would refuse a number
        // below 1.
        CXmlOutModuleSet set(0, k.strCriterion);
        if (set.Scan())
            for (int i = 0; i < set.m_nCount; ++i) {
                const CXmlOutModule& m = set.m_pEntries[i];
                if (!m.module || !m.GetCriterion || m.GetCriterion() != k.strCriterion) continue;
                if (auto applied = Proc<PFN_DLLAppliedStandard>(m.module, "DLLAppliedStandard"))
                    text = (LPCTSTR)applied();
                break;
            }
        std::lock_guard<std::mutex> lock(mutex);
        modules[code] = text;
    }
    return text.empty() ? DefinedGuideline(k) : CString(text.c_str());
}

CString AppliedStandard(CConstruction* con)
{
    if (!con) return CString();
    CArray<KIJYUNINFO, KIJYUNINFO&>& list = *con->GetKijyunArray();
    int n = con->GetKijyunNo();
    // The standard number is an index into the construction's list; outside the list the result is
    // empty.
    return n >= 0 && n < list.GetSize() ? AppliedStandard(list[n]) : CString();
}

}  // namespace pe

// ---- output modules -----------------------------------------------------------------

CXmlOutModule::CXmlOutModule() : module(NULL) { Unload(); }
CXmlOutModule::~CXmlOutModule() { Unload(); }

// Call it on an entry that holds no module, as Scan does with its new array. It succeeds once the
// library is loaded, even if some entry points are absent; those stay NULL and are tested at each
// call.
int CXmlOutModule::Load(const char* file)
{
    path = file;
    module = LoadKept(file);
    if (!module) return 0;
    GetCriterion = Proc<PFN_GetCriterion>(module, "GetCriterion");
    DLLInitOutXmlData = Proc<PFN_DLLInitOutXmlData>(module, "DLLInitOutXmlData");
    DLLExitOutXmlData = Proc<PFN_DLLExitOutXmlData>(module, "DLLExitOutXmlData");
    DLLGetNameAry = Proc<PFN_DLLGetNameAry>(module, "DLLGetNameAry");
    DLLGetPathAry = Proc<PFN_DLLGetPathAry>(module, "DLLGetPathAry");
    DLLGetSizeAry = Proc<PFN_DLLGetSizeAry>(module, "DLLGetSizeAry");
    DLLCreateXML = Proc<PFN_DLLCreateXML>(module, "DLLCreateXML");
    DLLCreateDTD = Proc<PFN_DLLCreateDTD>(module, "DLLCreateDTD");
    DLLSubFolderName = Proc<PFN_DLLSubFolderName>(module, "DLLSubFolderName");
    DLLCreateIndexXML = GetProcAddress(module, "DLLCreateIndexXML");
    DLLCreateIndexDTD = GetProcAddress(module, "DLLCreateIndexDTD");
    DLLGetUnInpChkFlg = Proc<PFN_DLLGetUnInpChkFlg>(module, "DLLGetUnInpChkFlg");
    DLLOutInputCheck = Proc<PFN_DLLOutInputCheck>(module, "DLLOutInputCheck");
    DLLDeliveryStandard = Proc<PFN_DLLDeliveryStandard>(module, "DLLDeliveryStandard");
    DLLCreatePhotoJhXml = GetProcAddress(module, "DLLCreatePhotoJhXml");
    DLLCreatePhotoJhDtd = GetProcAddress(module, "DLLCreatePhotoJhDtd");
    return 1;
}

void CXmlOutModule::Unload()
{
    // The constructor sets module to NULL before it calls Unload, so this never frees an unset
    // handle.
    if (module) FreeLibrary(module);
    module = NULL;
    path.Empty();
    // Cleared with the handle, since after the library's last reference is gone these addresses
    // would point into unmapped code.
    GetCriterion = NULL;
    DLLInitOutXmlData = NULL;
    DLLExitOutXmlData = NULL;
    DLLGetNameAry = NULL;
    DLLGetPathAry = NULL;
    DLLGetSizeAry = NULL;
    DLLCreateXML = NULL;
    DLLCreateDTD = NULL;
    DLLSubFolderName = NULL;
    DLLCreateIndexXML = NULL;
    DLLCreateIndexDTD = NULL;
    DLLGetUnInpChkFlg = NULL;
    DLLOutInputCheck = NULL;
    DLLDeliveryStandard = NULL;
    DLLCreatePhotoJhXml = NULL;
    DLLCreatePhotoJhDtd = NULL;
}

// Loads nothing yet: the first Select scans the folder. m_nStandard starts at 12, which the index
// writers treat as the general civil works set.
CXmlOutModuleSet::CXmlOutModuleSet(long construction, const char* criterion)
    : m_strCriterion(criterion ? criterion : ""), m_nConstruction(construction), m_nCount(0), m_nSelected(-1),
      m_pEntries(NULL), m_nStandard(12)
{
}

CXmlOutModuleSet::~CXmlOutModuleSet() { Free(); }

// delete[] runs each entry's destructor, which gives back its library. With the count at 0,
// Current returns NULL even if m_nSelected still holds an old index.
void CXmlOutModuleSet::Free()
{
    delete[] m_pEntries;
    m_pEntries = NULL;
    m_nCount = 0;
}

CXmlOutModule* CXmlOutModuleSet::Current() const
{
    return m_nSelected >= 0 && m_nSelected < m_nCount ? &m_pEntries[m_nSelected] : NULL;
}

// Replaces the entries and drops the selection. Returns 1 once any library is listed, even if none
// of them loads, so success does not mean that a matching module exists.
int CXmlOutModuleSet::Scan()
{
    Free();
    m_nSelected = -1;
    CStringArray paths;
    pe::ListModules(paths);
    if (paths.GetSize() == 0) return 0;
    m_pEntries = new CXmlOutModule[paths.GetSize()];
    // Each kept module is loaded once; one that fails to load keeps its
    // place with no entry points.
    for (int i = 0; i < paths.GetSize(); ++i) m_pEntries[i].Load(paths[i]);
    m_nCount = (int)paths.GetSize();
    return 1;
}

// Opens a job in the module of the set's criterion. The result is 1 when its init succeeds, 0 when
// init fails or the set has no construction or criterion, and -1 when no module matches or it has
// no init entry. Callers must not treat it as a plain boolean, as -1 counts as true.
int CXmlOutModuleSet::Select()
{
    if (m_nConstruction < 1 || m_strCriterion.IsEmpty()) return 0;
    CXmlOutModule* cur = Current();
    // Closes the job of the earlier selection before another is opened, so a set can be selected
    // again without calling Exit in between.
    if (cur && cur->DLLExitOutXmlData) cur->DLLExitOutXmlData();
    // The program folder is listed once per set: a delivery opens one short
    // job per kind and per file, each through this call.
    int found = m_pEntries ? 1 : Scan();
    m_nSelected = -1;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].GetCriterion && m_pEntries[i].GetCriterion() == m_strCriterion) {
            m_nSelected = i;
            break;
        }
    }
    cur = Current();
    if (cur && cur->DLLInitOutXmlData && found) return cur->DLLInitOutXmlData(m_nConstruction) ? 1 : 0;
    return -1;
}

// The selection is kept, so the wrappers still reach the module, and a later Select calls its exit
// entry once more before init.
void CXmlOutModuleSet::Exit()
{
    CXmlOutModule* cur = Current();
    if (cur && cur->DLLExitOutXmlData) cur->DLLExitOutXmlData();
}

// Like the wrappers below, it works on the module chosen by Select and returns 0 when there is
// none or the entry point is absent. Lower makes the kind lower case on the way, so "PHOTO"
// reaches the module as "photo".
int CXmlOutModuleSet::GetPathAry(CStringArray* paths, const char* kind)
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLGetPathAry ? cur->DLLGetPathAry(paths, Lower(kind)) : 0;
}

int CXmlOutModuleSet::GetNameAry(CStringArray* names, const char* kind)
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLGetNameAry ? cur->DLLGetNameAry(names, Lower(kind)) : 0;
}

int CXmlOutModuleSet::GetSizeAry(CDWordArray* sizes, const char* kind)
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLGetSizeAry ? cur->DLLGetSizeAry(sizes, Lower(kind)) : 0;
}

int CXmlOutModuleSet::CreateXml(CFile* file, const char* kind)
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLCreateXML ? cur->DLLCreateXML(file, Lower(kind)) : 0;
}

int CXmlOutModuleSet::CreateDtd(CFile* file, const char* kind)
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLCreateDTD ? cur->DLLCreateDTD(file, Lower(kind)) : 0;
}

int CXmlOutModuleSet::GetUnInpChkFlg()
{
    CXmlOutModule* cur = Current();
    return cur && cur->DLLGetUnInpChkFlg ? cur->DLLGetUnInpChkFlg() : 0;
}

// A check that cannot be run gives -3 instead of the 0 of the neighbouring wrappers, so it does
// not look like their empty result.
int CXmlOutModuleSet::OutInputCheck(CStringArray* rows)
{
    CXmlOutModule* cur = Current();
    if (!cur || !cur->DLLOutInputCheck) return -3;
    return cur->DLLOutInputCheck(rows);
}

// The first parameter is ignored. Returns -1 if the module cannot supply names.
int CXmlOutModuleSet::GetSubFolderName(int, CStringArray* names)
{
    // The index needs the Japanese names; the module's first array stays out.
    CXmlOutModule* cur = Current();
    return cur && cur->DLLSubFolderName ? cur->DLLSubFolderName(NULL, names) : -1;
}

// Chooses the index layout from m_nStandard, not from the selected module. WriteIndexDtd must map
// every standard to the same family, or a disk would carry an XML file with a DTD that does not
// describe it; change the two together. A number outside 0 to 12 writes nothing and returns 0.
int CXmlOutModuleSet::WriteIndexXml(CFile* file, int media, int total, const int* folderOn,
                                    const CStringArray* subFolders)
{
    // A standard that indexes its deliveries under the 2004 civil works
    // index (INDE_C03) writes that index's layout: one DTD name, one layout.
    if ((m_nStandard == 1 || m_nStandard == 2) && DeclaredIndexDtd() == "INDE_C03")
        return WriteIndexXmlTerrak(file, m_nConstruction, media, total, folderOn, subFolders);
    switch (m_nStandard) {
    case 0:
    case 1:
    case 4:
    case 5: return WriteIndexXmlStd(file, m_nConstruction, media, total);
    case 2:
    case 11: return WriteIndexXmlNorin(file, m_nConstruction, media, total);
    case 3: return WriteIndexXmlStd(file, m_nConstruction, media, total);
    case 6: return WriteIndexXmlStd(file, m_nConstruction, media, total);
    // Local governments' constructions take the general civil works set
    // (the folder table's default): its index and DTD too, so that their
    // disks are not delivered without the index file the set names.
    case 12: return WriteIndexXmlStd(file, m_nConstruction, media, total);
    case 7: return WriteIndexXmlRepra(file, m_nConstruction, media, total);
    case 8: return WriteIndexXmlTerrak(file, m_nConstruction, media, total, folderOn, subFolders);
    case 9: return WriteIndexXmlVoltra16(file, m_nConstruction, media, total, folderOn, subFolders);
    // This layout takes the folder switches but not the subfolder names.
    case 10: return WriteIndexXmlMekan16(file, m_nConstruction, media, total, folderOn);
    default: return 0;
    }
}

int CXmlOutModuleSet::WriteIndexDtd(CFile* file)
{
    // Has to stay the same test as in WriteIndexXml and come before the switch, where standards 1
    // and 2 would otherwise get their usual DTD. The leading :: below is needed to reach the free
    // function, as the plain name would find this member.
    if ((m_nStandard == 1 || m_nStandard == 2) && DeclaredIndexDtd() == "INDE_C03")
        return ::WriteIndexDtd(pe::kIdxTerrak, file);
    switch (m_nStandard) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 12: return ::WriteIndexDtd(pe::kIdxStd, file);
    case 2:
    case 11: return ::WriteIndexDtd(pe::kIdxNorin, file);
    case 7: return ::WriteIndexDtd(pe::kIdxRepra, file);
    case 8: return ::WriteIndexDtd(pe::kIdxTerrak, file);
    case 9: return ::WriteIndexDtd(pe::kIdxVoltra16, file);
    case 10: return ::WriteIndexDtd(pe::kIdxMekan16, file);
    default: return 0;
    }
}

int CXmlOutModuleSet::WritePhotoJhXml(CFile* file, int media, int total)
{
    return ::WritePhotoJhXml(file, m_nConstruction, media, total);
}

int CXmlOutModuleSet::WritePhotoJhDtd(CFile* file) { return ::WritePhotoJhDtd(file); }

// ---- input modules ------------------------------------------------------------------

CXmlInModule::CXmlInModule() : module(NULL) { Unload(); }
CXmlInModule::~CXmlInModule() { Unload(); }

// Uses LoadLibrary directly, without the extra reference LoadKept takes for output modules. The
// library can thus be unmapped when its last user unloads it.
int CXmlInModule::Load(const char* file)
{
    path = file;
    module = LoadLibrary(file);
    if (!module) return 0;
    GetCriterion = Proc<PFN_GetCriterion>(module, "GetCriterion");
    DLLInitInXmlData = Proc<PFN_DLLInitInXmlData>(module, "DLLInitInXmlData");
    DLLExitInXmlData = Proc<PFN_DLLExitInXmlData>(module, "DLLExitInXmlData");
    DLLImportStart = Proc<PFN_DLLImportStart>(module, "DLLImportStart");
    DLLChkStructure = Proc<PFN_DLLChkStructure>(module, "DLLChkStructure");
    DLLCreateDir = Proc<PFN_DLLCreateDir>(module, "DLLCreateDir");
    DLLDeleteData = Proc<PFN_DLLDeleteData>(module, "DLLDeleteData");
    return 1;
}

void CXmlInModule::Unload()
{
    if (module) FreeLibrary(module);
    module = NULL;
    path.Empty();
    GetCriterion = NULL;
    DLLInitInXmlData = NULL;
    DLLExitInXmlData = NULL;
    DLLImportStart = NULL;
    DLLChkStructure = NULL;
    DLLCreateDir = NULL;
    DLLDeleteData = NULL;
}

// The data folder is stored for ImportStart and ChkStructure, which hand it to the module; a null
// argument is kept as an empty string, which Select refuses.
CXmlInModuleSet::CXmlInModuleSet(long construction, const char* dataFolder, const char* criterion)
    : m_strCriterion(criterion ? criterion : ""), m_strDataFolder(dataFolder ? dataFolder : ""),
      m_nConstruction(construction), m_nCount(0), m_nSelected(-1), m_pEntries(NULL)
{
}

CXmlInModuleSet::~CXmlInModuleSet() { Free(); }

void CXmlInModuleSet::Free()
{
    delete[] m_pEntries;
    m_pEntries = NULL;
    m_nCount = 0;
}

CXmlInModule* CXmlInModuleSet::Current() const
{
    return m_nSelected >= 0 && m_nSelected < m_nCount ? &m_pEntries[m_nSelected] : NULL;
}

int CXmlInModuleSet::Scan()
{
    Free();
    m_nSelected = -1;
    CStringArray paths;
    pe::ListModules(paths);
    if (paths.GetSize() == 0) return 0;
    m_pEntries = new CXmlInModule[paths.GetSize()];
    // The result is not checked: a library that fails to load keeps an entry with NULL pointers,
    // which Select passes over.
    for (int i = 0; i < paths.GetSize(); ++i) m_pEntries[i].Load(paths[i]);
    m_nCount = (int)paths.GetSize();
    return 1;
}

// Returns 0 for a set without construction, criterion or data folder, and otherwise the module's
// own init result or -1.
int CXmlInModuleSet::Select()
{
    if (m_nConstruction < 1 || m_strCriterion.IsEmpty() || m_strDataFolder.IsEmpty()) return 0;
    // Scans afresh on every call, unlike the output set, and drops the old selection without
    // calling its exit entry. Call Exit first if a job is still open.
    Scan();
    for (int i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].GetCriterion && m_pEntries[i].GetCriterion() == m_strCriterion) {
            m_nSelected = i;
            break;
        }
    }
    CXmlInModule* cur = Current();
    if (cur && cur->DLLInitInXmlData) return cur->DLLInitInXmlData(m_nConstruction);
    // No module of the standard, or one without the input side: that is a
    // failed set-up (the caller names the module), not a set that found
    // modules, whose structure check would then blame the delivery.
    return -1;
}

void CXmlInModuleSet::Exit()
{
    CXmlInModule* cur = Current();
    if (cur && cur->DLLExitInXmlData) cur->DLLExitInXmlData();
}

// Hands progress and user to the module unchanged. Returns 0 if Select has found no module or the
// module cannot import.
int CXmlInModuleSet::ImportStart(PFN_ExchangeProgress progress, long user)
{
    CXmlInModule* cur = Current();
    return cur && cur->DLLImportStart ? cur->DLLImportStart(m_strDataFolder, progress, user) : 0;
}

// Checks the delivery in the set's data folder. A 0 can also mean that no check was run, so look
// at Select's result first.
int CXmlInModuleSet::ChkStructure()
{
    CXmlInModule* cur = Current();
    return cur && cur->DLLChkStructure ? cur->DLLChkStructure(m_strDataFolder) : 0;
}

int CXmlInModuleSet::CreateDir()
{
    CXmlInModule* cur = Current();
    return cur && cur->DLLCreateDir ? cur->DLLCreateDir() : 0;
}
