/*
 * Builds a delivery's index XML from one construction, with the DTD that goes with it, and lists
 * required items left blank. WriteIndex carries the common path: IndexCursor reads the
 * construction into a label-to-value map, a template tree is loaded, a per-variant callback
 * appends its sections, and the tree is fitted to a definition tree and written. The definitions
 * and the criterion name stay in g_sets between calls, so a variant's index has to be written
 * before WriteIndexDtd for the same variant. Sections that need routes, facilities or buildings
 * open a second cursor of their own, because the map holds only the construction's own fields.
 */
#include "IndexWriter.h"

#include <afxdb.h>

#include <functional>
#include <memory>

#include "Construction.h"
#include "DBSystem.h"
#include "ExactTree.h"
#include "Institution.h"
#include "MessageDlg.h"
#include "ModuleSet.h"
#include "NodeOb.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "Settings.h"
#include "StrExt.h"
#include "SiteFieldsBind.h"
#include "WriteXml.h"

namespace {

// The state kept for one index variant. LoadIndexXmlDefs fills the two arrays, WriteIndex sets the
// criterion, and DtdFileName and WriteDtdFor read them later.
struct VariantSet {
    CStringArray files;        // template, definition, photo header template
    CLibFolderArray folders;   // the "XML出力情報" entries
    // Names the folder below DTDFiles from which WriteDtdFor takes the DTD. It keeps its previous
    // value when a construction cannot be opened.
    CString criterion;         // standard code of the last value fill
};
// Indexed by IndexVariant and shared by all calls in this process without a lock, so two indexes
// of one variant must not be written at the same time.
VariantSet g_sets[pe::kIdxCount];
// Set through SetIndexDatabase and not owned here; while it is null, Database falls back to the
// application's own database.
CDatabase* g_database = NULL;

CDatabase* Database() { return g_database ? g_database : CDBSystem::GetDatabase(); }

// A text fit for an XML text node: controls (other than tab) left out; the
// writer escapes the reserved characters.
CString Clean(const CString& value)
{
    CString out;
    // Text is walked by Shift-JIS character, not by byte: a lead byte and its trail byte are
    // copied as a pair, so that a trail byte is never taken for the start of another character. A
    // line break is dropped without a space in its place, so "A", CR, LF, "B" becomes "AB".
    for (const char* p = value; *p; ++p) {
        // The cast matters: plain char is signed here, and bytes from 0x80 up would be negative
        // and fail the 0x20 test below.
        unsigned char c = (unsigned char)*p;
        if (IsSjisLead(c) && p[1]) {
            out += CString(p, 2);
            ++p;
            continue;
        }
        if (c >= 0x20 || c == '\t') out += (char)c;
    }
    return out;
}

// Lookup leaves v untouched when the key is absent, so an unknown key and an empty value both come
// back as an empty string.
CString MapValue(const CMapStringToString& map, const char* key)
{
    CString v;
    map.Lookup(key, v);
    return v;
}

// Index elements that a standard's construction information keeps under
// another name: the construction item the import writes each one back to.
// A standard whose labels lack the element's own name (the building works
// list 請負者名, not 請負者名称; the agricultural list 工事番号, not 案件番号)
// would otherwise deliver the item empty although the construction holds it.
const char* const kStoredAs[][2] = {
    {"案件番号", "工事番号"},
    {"請負者名称", "請負者名"},
    {"施工金額", "契約金額"},
    {"工事実績システムバージョン番号", "CORINSバージョン番号"},
};

// The value of an index element: the map's under its own name, else under
// the name its construction item is kept by.
CString ElementValue(const CMapStringToString& map, const char* name)
{
    CString v;
    // Having the key is enough, even with an empty value: the alias is tried only when the
    // construction's labels lack the element's own name. With 請負者名称 absent and 請負者名 present, the
    // value of 請負者名 is returned.
    if (map.Lookup(name, v)) return v;
    for (const auto& alias : kStoredAs)
        if (strcmp(alias[0], name) == 0) return MapValue(map, alias[1]);
    return v;
}

// Appends the element even when the value is empty; sections that must leave empty items out use
// AddIfNotEmpty instead. Values pass through Clean here, so callers hand over raw text.
void Add(CNodeOb* parent, const char* name, const CString& value) { parent->AddChild(CString(name), Clean(value)); }
void AddFromMap(CNodeOb* parent, const CMapStringToString& map, const char* name)
{
    CString v = ElementValue(map, name);
    // The import strips the dashes from these two dates before storing them, so they are put back
    // through DashedDate on the way out.
    if (strcmp(name, "工期開始日") == 0 || strcmp(name, "工期終了日") == 0) v = pe::DashedDate(v);
    Add(parent, name, v);
}

// Template elements come with text of their own, so the old children go first; adding alone would
// leave both texts in the element. A null element is accepted, which lets callers pass the result
// of GetChild unchecked.
void ReplaceText(CNodeOb* element, const CString& value)
{
    if (!element) return;
    element->DelAllChild(1);
    element->AddChild(Clean(value), (UINT)CNodeOb::NODE_TEXT);
}

CString ElementText(CNodeOb* element)
{
    CString text;
    if (element) element->GetChildText(&text);
    return text;
}

// The construction read through the record classes: its fields by the labels
// of its standard, and its facilities, buildings and water routes.
class IndexCursor {
public:
    // Exit pairs with the Init in Open and must come before the delete. After a failed Open m_con
    // is null and nothing is left to end.
    ~IndexCursor()
    {
        if (m_con) {
            m_con->Exit();
            delete m_con;
        }
    }
    // Makes the cursor ready for one construction, and is meant to be called once per cursor. The
    // failing returns all come before the library is loaded, so a caller that gets false need not
    // call Close. A missing sitefields.dll is not a failure: the cursor opens with no labels, and
    // FieldCount is 0.
    bool Open(long id)
    {
        CDatabase* db = Database();
        if (id < 1 || !db || !db->IsOpen()) return false;
        m_con = new CConstruction(id, NULL, NULL, db);
        m_con->Init(0, 1);
        if (!m_con->IsInit()) {
            delete m_con;
            m_con = NULL;
            return false;
        }
        m_category = m_con->GetEnterKbn();
        m_lib = LoadLibrary("sitefields.dll");
        if (m_lib) {
            auto nameDef = (PFN_GetSiteFieldsNameDef)GetProcAddress(m_lib, "GetSiteFieldsNameDef");
            m_conv = (PFN_GetSiteFieldsConvValue)GetProcAddress(m_lib, "GetSiteFieldsConvValue");
            // Fills two parallel arrays for the construction's standard: entry i of m_labels is
            // the name used in the map, entry i of m_columns the database column that Value reads.
            if (nameDef) nameDef(m_con->GetKijyunNo(), 0, &m_labels, &m_columns);
        }
        // Facilities and routes are loaded only for the categories that have them; InsCount, Ins,
        // RouCount and Rou work on what is loaded here.
        if (m_category == 7 || m_category == 10) m_con->GetItemInfoIns(id);
        if (m_category == 8 || m_category == 9) m_con->GetItemInfoRou(id);
        return true;
    }
    // Call this after the last Value: m_conv points into the library released here. The
    // construction itself stays open until the destructor, so Con and the record readers do not
    // depend on it.
    void Close()
    {
        if (m_lib) FreeLibrary(m_lib);
        m_lib = NULL;
    }
    CConstruction* Con() const { return m_con; }
    int FieldCount() const { return (int)m_labels.GetSize(); }
    CString Label(int i) const { return m_labels[i]; }
    CString Value(int i)
    {
        // A label without a matching column gives an empty column name instead of reading past the
        // end of m_columns.
        CString column = i < m_columns.GetSize() ? m_columns[i] : CString();
        CString value;
        // In category 2 the number labelled by 案件番号 is held in the 工事番号 column, so it is read from
        // there, and returned without the library's conversion.
        if (m_category == 2 && column == "案件番号") {
            m_con->GetField("工事番号", value);
            return value;
        }
        m_con->GetField(column, value);
        if (m_conv) m_conv(0, column, &value, 0, 0);
        return value;
    }
    int InsCount() const { return m_con->CountIns(); }
    CString Ins(int i, const char* name)
    {
        CInstitution* ins = m_con->ItemIns(i);
        return Read(ins, name);
    }
    // The buildings can be counted only between Init and Exit of their facility, so the record is
    // opened just for the count. A facility that cannot be had counts as having none.
    int BldCount(int i)
    {
        CInstitution* ins = m_con->ItemIns(i);
        if (!ins) return 0;
        ins->Init();
        int n = ins->Count();
        ins->Exit();
        return n;
    }
    // The facility stays open while its building is read, since Item belongs to the opened record;
    // Read then opens and ends the building itself. An index past the last building gives an empty
    // string.
    CString Bld(int i, int j, const char* name)
    {
        CInstitution* ins = m_con->ItemIns(i);
        if (!ins) return CString();
        ins->Init();
        CString v = j < ins->Count() ? Read(ins->Item(j), name) : CString();
        ins->Exit();
        return v;
    }
    int RouCount() const { return m_con->CountRou(); }
    CString Rou(int i, const char* name) { return Read(m_con->ItemRou(i), name); }
    // Points are counted from 0 here but from 1 in the column names, as the import writes them:
    // point 1 of 起点側測点-n is read from 起点側測点-n2.
    CString Sok(int i, int point, const char* name)
    {
        CString field;
        field.Format("%s%d", name, point + 1);
        return Rou(i, field);
    }

private:
    // Opens the record, reads one field and ends the record again, so no child record stays open
    // between calls. A null record or a failed read gives an empty string.
    static CString Read(CDBRecord* rec, const char* name)
    {
        CString v;
        if (!rec) return v;
        rec->Init();
        if (!rec->GetField(name, v)) v.Empty();
        rec->Exit();
        return v;
    }
    CConstruction* m_con = NULL;
    HMODULE m_lib = NULL;
    PFN_GetSiteFieldsConvValue m_conv = NULL;
    CStringArray m_labels, m_columns;
    int m_category = 0;
};

// Asks the library for the definitions of the standard that is current at the moment, so the
// construction has to be opened before this. If the library or its function is missing, the arrays
// keep what they had.
void LoadIndexXmlDefs(pe::IndexVariant v)
{
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (!lib) return;
    auto get = (PFN_GetIndexXmlDef)GetProcAddress(lib, "GetIndexXmlDef");
    if (get) get(&g_sets[v].files, &g_sets[v].folders);
    FreeLibrary(lib);
}

// A tree from a file of the definition folder named by the definitions;
// null (with the reinstall message when the file is missing).
CNodeOb* LoadMastSetTree(pe::IndexVariant v, int index, bool* missing = NULL)
{
    // Set only when the file is absent or its name is not a plain file name; a null tree without
    // it means that reading the file gave none. The index follows the order of files: 0 template,
    // 1 definition, 2 photo header template.
    if (missing) *missing = false;
    CString name = index < g_sets[v].files.GetSize() ? g_sets[v].files[index] : CString();
    CString path = GetHomeDir();
    path::RemovePathDelimiter(path);
    path += "\\MastSet\\" + name;
    if (!pe::IsPlainName(name) || !IsPathExist(path, 0)) {
        if (missing) *missing = true;
        AfxMessageBox("図書設定ファイルが存在しません。Norvixの再インストールを行ってください。", MB_OK);
        return NULL;
    }
    return LoadXmlTreeSax(path);
}

// The photo header has a fixed name; the others use the first folder entry of the loaded
// definitions. Empty as long as no definitions are loaded, and then WriteDtdFor appends nothing.
CString DtdFileName(pe::IndexVariant v)
{
    if (v == pe::kIdxPhotoJh) return "PHOT_JH1.DTD";
    if (g_sets[v].folders.GetSize() == 0 || !*g_sets[v].folders[0].szDtdName) return CString();
    return CString(g_sets[v].folders[0].szDtdName) + ".DTD";
}

// Appends a variant's own sections to the root. The order of its AddChild calls is the order of
// the elements in the file, after those the template already has.
typedef std::function<void(CNodeOb* root, long construction, const CMapStringToString& map)> SectionFn;

// Returns the length of the file after writing, or -1 when there is no file, no template or the
// write fails. A construction that cannot be opened does not stop it: the map stays empty and the
// items are written without values. The standard is used only together with folderOn, to choose
// the folder rules.
int WriteIndex(pe::IndexVariant v, CFile* file, long construction, int media, int total, const SectionFn& sections,
               const int* folderOn, const CStringArray* subFolders, int standard)
{
    if (!file) return -1;
    CMapStringToString map;
    CString applied;
    {
        // The inner block ends the construction's record before the section builders open it again
        // through cursors of their own.
        IndexCursor cursor;
        if (cursor.Open(construction)) {
            g_sets[v].criterion = cursor.Con()->GetCriterionName();
            applied = pe::AppliedStandard(cursor.Con());
            for (int i = 0; i < cursor.FieldCount(); ++i) {
                CString label = cursor.Label(i);
                // Fields without a label cannot be addressed by an element name and are skipped.
                // If a label occurs twice, the later field wins.
                if (!label.IsEmpty()) map[label] = cursor.Value(i);
            }
        }
        cursor.Close();
    }
    // The definitions of the construction's own standard, which opening it
    // has made the current ones.
    LoadIndexXmlDefs(v);
    std::unique_ptr<CNodeOb> root(LoadMastSetTree(v, v == pe::kIdxPhotoJh ? 2 : 0));
    if (!root) return -1;

    CNodeOb* basic = root->GetChild("基礎情報");
    if (basic) {
        CString n;
        n.Format("%d", media);
        ReplaceText(basic->GetChild("メディア番号"), n);
        n.Format("%d", total);
        ReplaceText(basic->GetChild("メディア総枚数"), n);
        // The construction's applied standard, as its photos and documents
        // name it, in place of the template's sample text.
        if (!applied.IsEmpty()) ReplaceText(basic->GetChild("適用要領基準"), applied);
        // Without switches the template's folder entries stay as they are.
        if (folderOn) pe::FitFolderEntries(basic, standard, folderOn, subFolders);
    }
    CString product, version, comments;
    // For these variants the template holds tags whose text says which program detail belongs in
    // them; they are filled after the sections, where the other variants have a software section
    // to fill at once.
    bool tagsAtEnd = v == pe::kIdxTerrak || v == pe::kIdxVoltra16 || v == pe::kIdxMekan16;
    if (v == pe::kIdxStd || v == pe::kIdxNorin || v == pe::kIdxRepra) {
        pe::ReadProgramVersion(product, version, comments);
        if (CNodeOb* soft = root->GetChild("ソフトウェア情報")) {
            if (CNodeOb* e = soft->GetChild("ソフトウェア名")) ReplaceText(e, product);
            if (CNodeOb* e = soft->GetChild("バージョン情報")) ReplaceText(e, version);
            if (CNodeOb* e = soft->GetChild("ソフトメーカ用TAG")) ReplaceText(e, comments);
        }
    }
    sections(root.get(), construction, map);
    // The three reserve items share one element name and follow all the sections, before any
    // software tags.
    for (const char* key : {"予備1", "予備2", "予備3"}) Add(root.get(), "予備", MapValue(map, key));
    if (tagsAtEnd) {
        pe::ReadProgramVersion(product, version, comments);
        CNodeList tags(0);
        // The list is gathered before the loop appends elements of the same name, so the new tags
        // are not visited. Each tag is written again behind the reserve items and the old one
        // removed; only the three known texts are exchanged, and another text is carried over as
        // it is.
        root->GetChildNodes("ソフトメーカ用TAG", &tags);
        for (int i = 0; i < tags.GetSize(); ++i) {
            CNodeOb* old = tags.GetObjectA(i);
            CString text = ElementText(old);
            if (text == "ソフトウェア名") text = product;
            else if (text == "バージョン情報") text = version;
            else if (text == "ホームページ") text = comments;
            Add(root.get(), "ソフトメーカ用TAG", text);
            old->DeleteOwn();
        }
    }
    bool missing = false;
    std::unique_ptr<CNodeOb> def(LoadMastSetTree(v, 1, &missing));
    // Without a definition tree the index is still written, only not fitted to one. The kIdxRepra
    // tree goes through two more steps, and both come before Eliminate.
    if (def) {
        CExactTree fit(root.get(), def.get());
        if (v == pe::kIdxRepra) {
            fit.FillUp();
            fit.Exact();
        }
        fit.Eliminate();
    }
    // A write that failed midway leaves a cut file: never a length then.
    if (!CWriteXml::WriteFile(file, root.get(), DtdFileName(v), 0)) return -1;
    return (int)file->GetLength();
}

// Appends the DTD that matches the last index written for this variant, from the folder of its
// criterion. When the name or the criterion is empty nothing is appended, and the result is simply
// the file's present length.
int WriteDtdFor(pe::IndexVariant v, CFile* file)
{
    if (!file) return -1;
    CString name = DtdFileName(v);
    if (!name.IsEmpty() && !g_sets[v].criterion.IsEmpty()) {
        CString path = GetHomeDir();
        path::RemovePathDelimiter(path);
        path += "\\DTDFiles\\" + g_sets[v].criterion + "\\" + name;
        pe::AppendFileToMemFile(file, path);
    }
    return (int)file->GetLength();
}

// The title builder is a parameter because it is the one section that differs between the general
// and the kIdxNorin index. The root takes over each section built.
void StdSections(CNodeOb* root, const CMapStringToString& map, CNodeOb* (*title)(const CMapStringToString&))
{
    root->AddChild(title(map));
    root->AddChild(pe::BuildPlaceSectionStd(map));
    root->AddChild(pe::BuildFacilitySectionStd(map));
    root->AddChild(pe::BuildOrdererSectionStd(map));
    root->AddChild(pe::BuildContractorSectionStd(map));
}

// Takes the construction's id besides the map because the place section reads the water routes
// from their own records.
void GroupedSections(CNodeOb* root, long con, const CMapStringToString& map)
{
    root->AddChild(pe::BuildTitleSectionGrouped(map));
    root->AddChild(pe::BuildPlaceSectionGrouped(con, map));
    root->AddChild(pe::BuildFacilitySectionStd(map));
    root->AddChild(pe::BuildOrdererSectionStd(map));
    root->AddChild(pe::BuildContractorSectionStd(map));
}

}  // namespace

namespace pe {

void SetIndexDatabase(CDatabase* db) { g_database = db; }

// Leaves the caller's map untouched and returns 0 when the construction cannot be opened;
// otherwise the old contents are replaced completely.
int FillConstructionValues(long construction, CMapStringToString& map)
{
    IndexCursor cursor;
    if (!cursor.Open(construction)) return 0;
    map.RemoveAll();
    for (int i = 0; i < cursor.FieldCount(); ++i) map[cursor.Label(i)] = cursor.Value(i);
    cursor.Close();
    return 1;
}

// ---- sections -------------------------------------------------------------------------

static CNodeOb* Section(const char* name) { return new CNodeOb(name, NULL); }

// The number is stored under 工事番号 or 案件番号 depending on the standard, so the caller names the
// element. Repeated items come from numbered keys, 工種1 to 工種5 for instance, but are all written
// under the bare name, one element per slot even when the slot is empty.
static CNodeOb* TitleSection(const CMapStringToString& map, const char* numberName)
{
    CNodeOb* s = Section("工事件名等");
    AddFromMap(s, map, "発注年度");
    AddFromMap(s, map, numberName);
    for (const char* n : {"路線水系名等", "工事名称", "工事分野", "工事業種"}) AddFromMap(s, map, n);
    for (int i = 1; i <= 5; ++i) Add(s, "工種", MapValue(map, CString("工種") + (char)('0' + i)));
    for (int i = 1; i <= 5; ++i) Add(s, "工法型式", MapValue(map, CString("工法型式") + (char)('0' + i)));
    for (int i = 1; i <= 2; ++i) Add(s, "住所コード", MapValue(map, CString("住所コード") + (char)('0' + i)));
    for (int i = 1; i <= 2; ++i) Add(s, "住所", MapValue(map, CString("住所") + (char)('0' + i)));
    for (const char* n : {"工期開始日", "工期終了日", "工事内容"}) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildTitleSectionStd(const CMapStringToString& map) { return TitleSection(map, "工事番号"); }
CNodeOb* BuildTitleSectionNorin(const CMapStringToString& map) { return TitleSection(map, "案件番号"); }

CNodeOb* BuildTitleSectionGrouped(const CMapStringToString& map)
{
    CNodeOb* s = Section("工事件名等");
    for (const char* n : {"発注年度", "工事番号", "工事名称", "工事実績システムバージョン番号", "工事分野", "工事業種"})
        AddFromMap(s, map, n);
    AddRepeatGroups(map, s, "工種-工法型式", "工種", "工法型式");
    AddRepeatGroups(map, s, "住所情報", "住所コード", "住所");
    for (const char* n : {"工期開始日", "工期終了日", "工事内容"}) AddFromMap(s, map, n);
    return s;
}

// The repeated items are written one stem after another, five elements each: all of 工種, then all
// of 工法型式 and so on, 20 elements in total. 施工金額 finds its value under 契約金額 when the labels lack
// its own name.
CNodeOb* BuildTitleSectionFlat(const CMapStringToString& map)
{
    CNodeOb* s = Section("工事件名等");
    for (const char* n : {"発注年度", "工事番号", "路線水系名等", "工事名称", "施工金額", "CORINSバージョン番号", "工事分野",
                          "工事業種"})
        AddFromMap(s, map, n);
    for (const char* stem : {"工種", "工法型式", "住所コード", "住所"})
        for (int i = 1; i <= 5; ++i) {
            CString key;
            key.Format("%s%d", stem, i);
            Add(s, stem, MapValue(map, key));
        }
    for (const char* n : {"工期開始日", "工期終了日", "工事内容"}) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildWorkSectionRepra(const CMapStringToString& map)
{
    CNodeOb* s = Section("工事情報");
    for (const char* n : {"工事番号", "工事名称", "工事分野", "工事業種"}) AddFromMap(s, map, n);
    for (int i = 1; i <= 5; ++i) Add(s, "工種", MapValue(map, CString("工種") + (char)('0' + i)));
    for (int i = 1; i <= 5; ++i) Add(s, "工法型式", MapValue(map, CString("工法型式") + (char)('0' + i)));
    for (const char* n : {"契約金額", "工期開始日", "工期終了日", "工事内容"}) AddFromMap(s, map, n);
    return s;
}

// The order is relied on by index: 0 to 3 are the survey points, 4 to 7 the distance marks and 8
// to 11 the boundary coordinates. AddRouteSections and BuildPlaceSectionGrouped take their parts
// by these positions.
static const char* const kPlaceNames[] = {"起点側測点-n",     "起点側測点-m",     "終点側測点-n",     "終点側測点-m",
                                          "起点側距離標-n",   "起点側距離標-m",   "終点側距離標-n",   "終点側距離標-m",
                                          "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度"};

CNodeOb* BuildPlaceSectionStd(const CMapStringToString& map)
{
    CNodeOb* s = Section("場所情報");
    for (const char* n : kPlaceNames) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildPlaceSectionFlatDatum(const CMapStringToString& map)
{
    CNodeOb* s = Section("場所情報");
    AddFromMap(s, map, "測地系");
    for (const char* n : kPlaceNames) AddFromMap(s, map, n);
    return s;
}

// Survey points and distance marks belong to the routes here and are left to AddRouteSections;
// only the four boundary coordinates still come from the map.
CNodeOb* BuildPlaceSectionGrouped(long construction, const CMapStringToString& map)
{
    CNodeOb* s = Section("場所情報");
    AddFromMap(s, map, "測地系");
    AddRouteSections(construction, s);
    CNodeOb* bounds = s->AddChild("境界座標情報");
    for (int i = 8; i < 12; ++i) AddFromMap(bounds, map, kPlaceNames[i]);
    return s;
}

CNodeOb* BuildFacilitySectionStd(const CMapStringToString& map)
{
    CNodeOb* s = Section("施設情報");
    AddFromMap(s, map, "施設名称");
    return s;
}

CNodeOb* BuildOrdererSectionStd(const CMapStringToString& map)
{
    CNodeOb* s = Section("発注者情報");
    for (const char* n : {"発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード"}) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildOrdererSectionRepra(const CMapStringToString& map)
{
    CNodeOb* s = Section("発注者情報");
    for (const char* n : {"発注者コード", "発注者名称"}) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildContractorSectionStd(const CMapStringToString& map)
{
    CNodeOb* s = Section("請負者情報");
    for (const char* n : {"請負者名", "請負者コード"}) AddFromMap(s, map, n);
    return s;
}

CNodeOb* BuildContractorSectionRepra(const CMapStringToString& map)
{
    CNodeOb* s = Section("請負者情報");
    for (const char* n : {"請負者コード", "請負者名称"}) AddFromMap(s, map, n);
    return s;
}

// Returns the new child, or null when nothing was added. A parent filled only through this can be
// tested with GetChildCnt to see whether it holds any value.
CNodeOb* AddIfNotEmpty(CNodeOb* element, const char* child, const CString& value)
{
    if (value.IsEmpty()) return NULL;
    return element->AddChild(CString(child), Clean(value));
}

// Turns the numbered pairs 1 to 5 into group elements. A group is closed by its second value:
// firsts without one gather in the open group, so A/-, B/X gives one group with A, B and X. A
// second without a first joins the last closed group, so A/X, -/Y gives A, X and Y. When all ten
// values are empty, one group with two empty elements is written.
int AddRepeatGroups(const CMapStringToString& map, CNodeOb* parent, const char* group, const char* first,
                    const char* second)
{
    std::unique_ptr<CNodeOb> current(new CNodeOb(group, NULL));
    CNodeOb* previous = NULL;
    bool newGroup = true, allEmpty = true;
    auto attach = [&]() {
        // The parent owns the group from here on; the plain pointer is kept so that later seconds
        // can still be added to it.
        CNodeOb* g = current.release();
        parent->AddChild(g);
        previous = g;
        newGroup = true;
    };
    for (int n = 1; n <= 5; ++n) {
        if (newGroup) {
            current.reset(new CNodeOb(group, NULL));
            newGroup = false;
        }
        CString f = MapValue(map, CString(first) + (char)('0' + n));
        CString s = MapValue(map, CString(second) + (char)('0' + n));
        if (!f.IsEmpty()) {
            allEmpty = false;
            Add(current.get(), first, f);
            if (!s.IsEmpty()) {
                Add(current.get(), second, s);
                attach();
            }
        } else if (!s.IsEmpty()) {
            allEmpty = false;
            if (previous) {
                Add(previous, second, s);
            } else {
                // No group is closed yet, so this second either ends the firsts gathered so far
                // or, if there are none, gets an empty first before it.
                if (current->GetChildCnt() == 0) Add(current.get(), first, "");
                Add(current.get(), second, s);
                attach();
            }
        }
    }
    // The last pair closed its group and no new one was begun, so there is nothing left over.
    if (newGroup && !current) return 1;
    if (allEmpty && current && current->GetChildCnt() == 0) {
        Add(current.get(), first, "");
        Add(current.get(), second, "");
    }
    // A group still open after the fifth pair lacks a second value and gets an empty one, so that
    // a group holds both names. An open group without children comes from empty trailing pairs and
    // is dropped.
    if (!newGroup && current && current->GetChildCnt() > 0) {
        if (!current->GetChild(first)) Add(current.get(), first, "");
        if (!current->GetChild(second)) Add(current.get(), second, "");
        attach();
    }
    return 1;
}

// Adds one element per route, with up to three points of each kind. Only values that exist are
// written, and a point or route left without children is not attached; its unique_ptr frees it.
int AddRouteSections(long construction, CNodeOb* place)
{
    IndexCursor cursor;
    if (!cursor.Open(construction)) return 0;
    for (int r = 0; r < cursor.RouCount(); ++r) {
        std::unique_ptr<CNodeOb> route(new CNodeOb("水系-路線情報", NULL));
        AddIfNotEmpty(route.get(), "対象水系路線名", cursor.Rou(r, "対象水系路線名"));
        AddIfNotEmpty(route.get(), "現道-旧道区分", cursor.Rou(r, "現道-旧道区分"));
        for (int i = 1; i <= 3; ++i)
            AddIfNotEmpty(route.get(), "対象河川コード", cursor.Rou(r, CString("対象河川コード") + (char)('0' + i)));
        for (int i = 1; i <= 3; ++i)
            AddIfNotEmpty(route.get(), "左右岸上下線コード", cursor.Rou(r, CString("左右岸上下線コード") + (char)('0' + i)));
        for (const char* group : {"測点情報", "距離標情報"}) {
            bool survey = strcmp(group, "測点情報") == 0;
            // The first four names are the survey points, the next four the distance marks, so
            // both groups share the loop below.
            const char* const* names = survey ? kPlaceNames : kPlaceNames + 4;
            for (int p = 0; p < 3; ++p) {
                std::unique_ptr<CNodeOb> point(new CNodeOb(group, NULL));
                for (int i = 0; i < 4; ++i) AddIfNotEmpty(point.get(), names[i], cursor.Sok(r, p, names[i]));
                if (point->GetChildCnt()) route->AddChild(point.release());
            }
        }
        if (route->GetChildCnt()) place->AddChild(route.release());
    }
    cursor.Close();
    return 1;
}

// All names are written first and then all codes, in the same facility order, so the n-th code
// belongs to the n-th name. The code is stored as 施設識別コード but delivered as 施設コード; the import makes
// the reverse change for standard 10. Without facilities no section is added.
int AddFacilityRecordsMekan16(long construction, CNodeOb* root)
{
    IndexCursor cursor;
    if (!cursor.Open(construction)) return 0;
    int n = cursor.InsCount();
    if (n > 0) {
        CNodeOb* s = root->AddChild("施設情報");
        for (int i = 0; i < n; ++i) Add(s, "施設名称", cursor.Ins(i, "施設名称"));
        for (int i = 0; i < n; ++i) Add(s, "施設コード", cursor.Ins(i, "施設識別コード"));
    }
    cursor.Close();
    return 1;
}

// Writes one section per facility with its buildings nested inside. Unlike the route sections, it
// writes empty items too.
int AddFacilitiesRepra(long construction, CNodeOb* root)
{
    IndexCursor cursor;
    if (!cursor.Open(construction)) return 0;
    for (int i = 0; i < cursor.InsCount(); ++i) {
        CNodeOb* s = root->AddChild("施設情報");
        for (const char* n : {"施設識別コード", "施設名称", "施設基準点緯度", "施設基準点経度"}) Add(s, n, cursor.Ins(i, n));
        for (int b = 0; b < cursor.BldCount(i); ++b) {
            CNodeOb* bld = s->AddChild("建築物情報");
            for (const char* n : {"建築物識別コード", "建築物名称", "所在地", "建築物基準点緯度", "建築物基準点経度"})
                Add(bld, n, cursor.Bld(i, b, n));
        }
    }
    cursor.Close();
    return 1;
}

// For standards 1 and 2 the current definitions decide first: if they name INDE_C03 the kIdxTerrak
// layout applies. Otherwise 2 becomes kIdxNorin and 1 falls to the default. The construction in
// question must be open by then, and the check reloads the kIdxTerrak entry of g_sets.
IndexVariant IndexVariantOf(int standard)
{
    if ((standard == 1 || standard == 2) && DeclaredIndexDtd() == "INDE_C03") return kIdxTerrak;
    switch (standard) {
    case 2:
    case 11: return kIdxNorin;
    case 7: return kIdxRepra;
    case 8: return kIdxTerrak;
    case 9: return kIdxVoltra16;
    case 10: return kIdxMekan16;
    default: return kIdxStd;
    }
}

// Compares the map with the definition tree and adds one row for each required item without a
// value. The result 0 also stands for a construction or definition that could not be opened, so it
// does not by itself prove the data complete.
int ConstructionFindings(long construction, CStringArray& rows)
{
    rows.RemoveAll();
    CMapStringToString map;
    IndexVariant variant;
    {
        IndexCursor cursor;
        if (!cursor.Open(construction)) return 0;
        // Chosen while the cursor is open, since IndexVariantOf depends on the definitions that
        // opening made current.
        variant = IndexVariantOf(DocumentsStandard(cursor.Con()));
        for (int i = 0; i < cursor.FieldCount(); ++i) map[cursor.Label(i)] = cursor.Value(i);
        cursor.Close();
    }
    LoadIndexXmlDefs(variant);
    bool missing = false;
    std::unique_ptr<CNodeOb> def(LoadMastSetTree(variant, 1, &missing));
    if (!def) return 0;
    // The definition's first element is the index root; its sections hold
    // the items, the required ones marked important="1".
    CNodeOb* root = NULL;
    for (int i = 0; i < def->GetChildCnt() && !root; ++i)
        if (def->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) root = def->GetChild(i);
    auto required = [](CNodeOb* d) {
        CString v;
        d->GetAttValue(CString("important"), &v);
        return v == "1";
    };
    // Goes down only through required elements: an item inside an optional group is not reported,
    // even if it is marked itself. An element without child elements counts as an item, any other
    // as a group.
    std::function<void(CNodeOb*)> walk = [&](CNodeOb* d) {
        for (int i = 0; d && i < d->GetChildCnt(); ++i) {
            CNodeOb* c = d->GetChild(i);
            if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || !required(c)) continue;
            const CString name = c->EleName();
            bool leaf = true;
            for (int k = 0; k < c->GetChildCnt() && leaf; ++k)
                leaf = c->GetChild(k)->GetNodeType() != CNodeOb::NODE_ELEMENT;
            if (!leaf) {
                walk(c);
                continue;
            }
            // A repeated item needs its first entry ("工種1").
            CString value = ElementValue(map, name);
            // The map has numbered keys for repeated items, so 工種 is looked up as 工種1; a value
            // only in 工種2 still counts as missing. Blanks alone count as empty after the Trim.
            if (value.IsEmpty()) value = MapValue(map, name + "1");
            value.Trim();
            if (value.IsEmpty()) rows.Add("工事情報: " + name + "が入力されていません");
        }
    };
    for (int i = 0; root && i < root->GetChildCnt(); ++i) {
        CNodeOb* section = root->GetChild(i);
        if (section->GetNodeType() != CNodeOb::NODE_ELEMENT || !required(section)) continue;
        const CString name = section->EleName();
        // What the writer fills itself, and the facility records of the
        // building and mechanical works.
        if (name == "基礎情報" || name == "ソフトウェア情報" || name == "予備" || name == "ソフトメーカ用TAG") continue;
        // For these two variants the section is filled from the facility records, so the map
        // cannot tell whether it is complete.
        if (name == "施設情報" && (variant == kIdxRepra || variant == kIdxMekan16)) continue;
        walk(section);
    }
    return (int)rows.GetSize();
}

// ---- folder entries -------------------------------------------------------------------

void FitFolderEntries(CNodeOb* basic, int standard, const int* on, const CStringArray* subFolders)
{
    if (!basic || !on) return;
    auto remove = [&](const char* name) {
        if (CNodeOb* e = basic->GetChild(name)) e->DeleteOwn();
    };
    // The loop ends because DeleteOwn takes the element out of its parent, so that the next
    // GetChild finds the following one.
    auto removeAll = [&](const char* name) {
        while (CNodeOb* e = basic->GetChild(name)) e->DeleteOwn();
    };
    if (standard == 8 || standard == 9) {
        static const char* const names[8][2] = {{NULL, NULL},
                                                {"発注図フォルダ名", NULL},
                                                {"打合せ簿フォルダ名", "打合せ簿オリジナルファイルフォルダ名"},
                                                {"施工計画書フォルダ名", "施工計画書オリジナルファイルフォルダ名"},
                                                {"完成図フォルダ名", NULL},
                                                {"写真フォルダ名", NULL},
                                                {NULL, NULL},
                                                {"特記仕様書オリジナルファイルフォルダ名", NULL}};
        int last = standard == 9 ? 8 : 7;
        for (int k = 1; k <= last; ++k) {
            if (k == 6) {
                // The template's entries give way to one per subfolder, numbered from 1 in list
                // order: the second becomes OTHRS/ORG002 with its own name beside it. With the
                // folder on but no list given, the template's entries stay.
                if (on[6] > 0 && subFolders) {
                    removeAll("その他オリジナルフォルダ情報");
                    for (int i = 0; i < subFolders->GetSize(); ++i) {
                        CNodeOb* info = basic->AddChild("その他オリジナルフォルダ情報");
                        CString folder;
                        folder.Format("OTHRS/ORG%03d", i + 1);
                        Add(info, "その他オリジナルファイルフォルダ名", folder);
                        Add(info, "その他オリジナルファイルフォルダ日本語名", subFolders->GetAt(i));
                    }
                } else if (on[6] <= 0) {
                    remove("その他フォルダ名");
                    removeAll("その他オリジナルフォルダ情報");
                }
                continue;
            }
            // Entry 8 is not in the table because it may have to move: when it is on, a copy is
            // appended behind the entries added for folder 6 and the original deleted. The text is
            // read before the delete.
            if (k == 8) {
                for (const char* n : {"設備図書フォルダ名", "設備図書オリジナルファイルフォルダ名"}) {
                    CNodeOb* e = basic->GetChild(n);
                    if (!e) continue;
                    if (on[8]) Add(basic, n, ElementText(e));
                    e->DeleteOwn();
                }
                continue;
            }
            if (on[k]) continue;
            for (const char* n : names[k])
                if (n) remove(n);
        }
        return;
    }
    if (standard != 10) return;
    static const char* const mech[22][2] = {{NULL, NULL},
                                            {"発注図面フォルダ名", NULL},
                                            {"打合せ簿フォルダ名", "打合せ簿オリジナルファイルフォルダ名"},
                                            {"施工計画書フォルダ名", "施工計画書オリジナルファイルフォルダ名"},
                                            {NULL, NULL},
                                            {"写真フォルダ名", NULL},
                                            {"その他フォルダ名", "その他オリジナルファイルフォルダ名"},
                                            {"特記仕様書オリジナルファイルフォルダ名", NULL},
                                            {NULL, NULL},
                                            {"B実施仕様書フォルダ名", NULL},
                                            {"B計算書フォルダ名", NULL},
                                            {"B施工図面フォルダ名", NULL},
                                            {"B機器図フォルダ名", NULL},
                                            {"B施工管理記録書フォルダ名", NULL},
                                            {"B取扱説明書フォルダ名", NULL},
                                            {"台帳フォルダ名", NULL},
                                            {"D実施仕様書フォルダ名", NULL},
                                            {"D計算書フォルダ名", NULL},
                                            {"D施工図面フォルダ名", NULL},
                                            {"D機器図フォルダ名", NULL},
                                            {"D施工管理記録書フォルダ名", NULL},
                                            {"D取扱説明書フォルダ名", NULL}};
    // These two track whether any folder of a group is present, as the group's common folder name
    // is to stay while one of them does. With only entry 12 on, 完成図書フォルダ名 stays and 施工図フォルダ名 is
    // removed.
    bool book = false, draw = false;
    for (int k = 1; k <= 21; ++k) {
        if (on[k]) {
            if (k >= 9 && k <= 14) book = true;
            if (k >= 15) draw = true;
            continue;
        }
        for (const char* n : mech[k])
            if (n) remove(n);
    }
    if (!book) remove("完成図書フォルダ名");
    if (!draw) remove("施工図フォルダ名");
}

}  // namespace pe

// ---- writers ------------------------------------------------------------------------------

namespace {
// The sections of the general index and of the highway header.
void StdTitledSections(CNodeOb* root, long, const CMapStringToString& map)
{
    // The construction id is not needed, since all five sections come from the map; the parameter
    // is there to match SectionFn.
    StdSections(root, map, pe::BuildTitleSectionStd);
}
}  // namespace

int WriteIndexXmlStd(CFile* file, long con, int media, int total)
{
    return WriteIndex(pe::kIdxStd, file, con, media, total, StdTitledSections, NULL, NULL, 0);
}

int WriteIndexXmlNorin(CFile* file, long con, int media, int total)
{
    return WriteIndex(pe::kIdxNorin, file, con, media, total,
                      [](CNodeOb* root, long, const CMapStringToString& map) {
                          StdSections(root, map, pe::BuildTitleSectionNorin);
                      },
                      NULL, NULL, 2);
}

// The only variant here that adds its facilities with their buildings, which is why its callback
// uses the construction id as well as the map.
int WriteIndexXmlRepra(CFile* file, long con, int media, int total)
{
    return WriteIndex(pe::kIdxRepra, file, con, media, total,
                      [](CNodeOb* root, long c, const CMapStringToString& map) {
                          root->AddChild(pe::BuildWorkSectionRepra(map));
                          root->AddChild(pe::BuildOrdererSectionRepra(map));
                          root->AddChild(pe::BuildContractorSectionRepra(map));
                          pe::AddFacilitiesRepra(c, root);
                      },
                      NULL, NULL, 7);
}

int WriteIndexXmlTerrak(CFile* file, long con, int media, int total, const int* folderOn,
                        const CStringArray* subFolders)
{
    return WriteIndex(pe::kIdxTerrak, file, con, media, total, GroupedSections, folderOn, subFolders, 8);
}

int WriteIndexXmlVoltra16(CFile* file, long con, int media, int total, const int* folderOn,
                          const CStringArray* subFolders)
{
    return WriteIndex(pe::kIdxVoltra16, file, con, media, total, GroupedSections, folderOn, subFolders, 9);
}

// Place data and repeated items are written flat instead of in groups, and there is no subfolder
// list, because standard 10 has no numbered subfolder entries.
int WriteIndexXmlMekan16(CFile* file, long con, int media, int total, const int* folderOn)
{
    return WriteIndex(pe::kIdxMekan16, file, con, media, total,
                      [](CNodeOb* root, long c, const CMapStringToString& map) {
                          root->AddChild(pe::BuildTitleSectionFlat(map));
                          root->AddChild(pe::BuildPlaceSectionFlatDatum(map));
                          pe::AddFacilityRecordsMekan16(c, root);
                          root->AddChild(pe::BuildOrdererSectionStd(map));
                          root->AddChild(pe::BuildContractorSectionStd(map));
                      },
                      folderOn, NULL, 10);
}

// Uses the third definition file as its template, but the same sections as the general index.
int WritePhotoJhXml(CFile* file, long con, int media, int total)
{
    return WriteIndex(pe::kIdxPhotoJh, file, con, media, total, StdTitledSections, NULL, NULL, 4);
}

// Relies on the definitions and criterion that writing the same variant's index left in g_sets.
int WriteIndexDtd(pe::IndexVariant variant, CFile* file) { return WriteDtdFor(variant, file); }

// Names the DTD of the current standard without its extension, or gives an empty string when there
// are no folder entries. The kIdxTerrak entry merely serves as the place to load into, so what it
// held before is replaced.
CString DeclaredIndexDtd()
{
    LoadIndexXmlDefs(pe::kIdxTerrak);
    const CLibFolderArray& folders = g_sets[pe::kIdxTerrak].folders;
    return folders.GetSize() ? CString(folders[0].szDtdName) : CString();
}

// This DTD comes from the program's own resources, so unlike WriteIndexDtd it needs neither a
// criterion nor an index written before it.
int WritePhotoJhDtd(CFile* file)
{
    if (!file) return -1;
    pe::WriteOwnResource(file, "DTD", IDR_PHOTOJH_DTD);
    return (int)file->GetLength();
}
