// Delivery checks of a construction, the number of pictures to deliver, the
// delivery order of the pictures and the CSV list of box paths.
#include "Construction.h"

#include <afxwin.h>

#include <stdlib.h>

#include "Cabinet.h"
#include "DlgCancel.h"
#include "Institution.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// Ordered from the broadest class to the finest. MakePicMap joins the values in this order into a
// path, and its sort and its loop over six entries rely on the same order and length.
const char* const kClassColumns[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

// Holds the field rules that IsInvalidXmlCon looks up by name in the library. The three pointers
// are called without a test here, so they must be known to be non-null first.
struct FieldCheck {
    PFN_GetSiteFieldsNameDef nameDef;
    PFN_GetSiteFieldsRank rank;
    PFN_GetSiteFieldsConvValue conv;
    int standard;

    // 1 when a value is refused: a value the field's check refuses, or no
    // value for a required field.
    int Refused(int recordKind, const char* name, CString value) const
    {
        // A filled value is judged by conv alone and an empty one by rank alone. The value is
        // taken as a copy because conv gets a pointer to it.
        if (!value.IsEmpty()) return conv(recordKind, name, &value, 1, 0) == 0;
        return rank(recordKind, name) == 2;
    }
    // The fields of a list kind of a record, each tested under its record
    // kind; with suffixes, the columns "name1" to "name3" are tested under
    // the plain name.
    int AnyRefused(int listKind, int recordKind, CDBRecord* record, bool suffixed) const
    {
        CStringArray shown, names;
        nameDef(standard, listKind, &shown, &names);
        for (int i = 0; i < names.GetSize(); ++i) {
            // Without suffixes the loop runs once with s = 0 and the column keeps its plain name;
            // with them it runs for s = 1, 2 and 3, and one refused column is enough.
            for (int s = suffixed ? 1 : 0; s <= (suffixed ? 3 : 0); ++s) {
                CString column = names[i], value;
                if (suffixed) column.Format("%s%d", (LPCTSTR)names[i], s);
                record->GetField(column, value);
                if (Refused(recordKind, names[i], value)) return 1;
            }
        }
        return 0;
    }
};

// Leaves out 0, which atol gives for an empty value, and 99999999, which CheckDegrees accepts
// outside its range. Neither can be compared as a real coordinate.
bool InOpenRange(long v) { return v > 0 && v < 99999999; }

// Degrees, minutes and seconds are compared as one packed number, so 20°25′14″ is 202514. This
// keeps the order because minutes and seconds take two digits each. An empty or null value passes;
// whether one is required is decided elsewhere.
int CheckDegrees(const char* value, int showMessage, long low, long high, const char* rangeMessage)
{
    if (!value || !*value) return 1;
    // The length is tested on the text, not the number: "0353000" passes and is read as 353000,
    // while "353000" has six characters and is refused.
    if (strlen(value) < 7) {
        if (showMessage) AfxMessageBox("度(3桁以内)分(2桁)秒(2桁)の形式になっていません。", MB_ICONEXCLAMATION);
        return 0;
    }
    long n = atol(value);
    if (n == 99999999 || (n >= low && n <= high)) return 1;
    if (showMessage) AfxMessageBox(rangeMessage, MB_ICONEXCLAMATION);
    return 0;
}

// Prepares a name for a quoted CSV field: a"b becomes a""b. The caller adds the outer quotes.
CString Doubled(const CString& text)
{
    CString s = text;
    s.Replace("\"", "\"\"");
    return s;
}

// Lists of picture numbers, kept as void pointers in the map of MakePicMap. They live on the heap:
// MakePicArray deletes each one it has copied out, and GetXmlPic deletes those still in the map.
typedef CArray<long, long&> CNumberList;

}  // namespace

int CConstruction::CheckLatitudeData(const char*, const char* value, int showMessage)
{
    return CheckDegrees(value, showMessage, 202514, 453319, "日本の緯度は北緯：20°25′14″～45°33′19″です");
}

int CConstruction::CheckLongitudeData(const char*, const char* value, int showMessage)
{
    return CheckDegrees(value, showMessage, 1225559, 1535912, "日本の経度は東経：122°55′59″～153°59′12″です");
}

// Returns 1 as soon as something is refused and 0 when all checks pass. The construction's own
// fields come first, then, depending on m_nEnterKbn, its water routes or its institutions.
int CConstruction::IsInvalidXmlCon(int second)
{
    int k = second ? 1 : 0;
    rec::SiteFields lib;
    FieldCheck check;
    check.nameDef = lib.Get<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef");
    check.rank = lib.Get<PFN_GetSiteFieldsRank>("GetSiteFieldsRank");
    check.conv = lib.Get<PFN_GetSiteFieldsConvValue>("GetSiteFieldsConvValue");
    check.standard = m_nKijyunNo;
    // Without the field definitions nothing can be shown to be complete.
    if (!check.nameDef || !check.rank || !check.conv || !lib.Proc("GetSiteFieldsType")) return 1;

    bool routes = m_nEnterKbn == 8 || m_nEnterKbn == 9 || m_nEnterKbn == 10;
    CString geodetic;
    if (routes) GetField("測地系", geodetic);
    long north = 0, south = 0, east = 0, west = 0;
    int invalid = 0;
    CStringArray shown, names;
    check.nameDef(m_nKijyunNo, k, &shown, &names);
    for (int i = 0; i < names.GetSize() && !invalid; ++i) {
        CString value;
        GetField(names[i], value);
        if (check.Refused(k, names[i], value)) invalid = 1;
        // The coordinate checks below apply only to the kinds counted as routes, and a field
        // already refused needs no further test.
        if (invalid || !routes) continue;
        if (names[i].Find("緯度") >= 0) {
            // The last argument is 0, so a bad coordinate only makes the result invalid and shows
            // no message box.
            if (!value.IsEmpty() && !CheckLatitudeData(geodetic, value, 0)) invalid = 1;
            if (names[i].Find("北側") >= 0) north = atol(value);
            if (names[i].Find("南側") >= 0) south = atol(value);
        }
        if (names[i].Find("経度") >= 0) {
            if (!value.IsEmpty() && !CheckLongitudeData(geodetic, value, 0)) invalid = 1;
            if (names[i].Find("東側") >= 0) east = atol(value);
            if (names[i].Find("西側") >= 0) west = atol(value);
        }
    }
    if (!invalid && routes) {
        // The sides can be compared only after the loop, as the fields may come in any order.
        // North 353000 with south 360000 is refused; equal sides pass, and a missing side skips
        // the comparison.
        if (InOpenRange(north) && InOpenRange(south) && north < south) invalid = 1;
        if (InOpenRange(east) && InOpenRange(west) && east < west) invalid = 1;
    }
    if (!invalid && (m_nEnterKbn == 8 || m_nEnterKbn == 9)) {
        GetItemInfoRou(m_nID);
        for (int i = 0; i < CountRou() && !invalid; ++i) {
            CWaterRoute* rou = ItemRou(i);
            // Init and Exit stay paired even for a refused record, because the loop condition is
            // tested only after Exit.
            rou->Init();
            invalid = check.AnyRefused(5, 6, rou, false) || check.AnyRefused(6, 7, rou, true) ||
                      check.AnyRefused(7, 8, rou, true);
            rou->Exit();
        }
    }
    if (!invalid && (m_nEnterKbn == 7 || m_nEnterKbn == 10)) {
        GetItemInfoIns(m_nID);
        // These kinds need at least one institution. Kind 7 also needs at least one building in
        // each, while kind 10 does not look at buildings.
        if (CountIns() == 0) invalid = 1;
        for (int i = 0; i < CountIns() && !invalid; ++i) {
            CInstitution* ins = ItemIns(i);
            ins->Init();
            invalid = check.AnyRefused(3, 4, ins, false);
            if (!invalid && m_nEnterKbn == 7) {
                if (ins->Count() == 0) invalid = 1;
                for (int j = 0; j < ins->Count() && !invalid; ++j) {
                    CInstitution* building = ins->Item(j);
                    building->Init();
                    invalid = check.AnyRefused(4, 5, building, false);
                    building->Exit();
                }
            }
            ins->Exit();
        }
    }
    return invalid;
}

// Shared by both counts and by MakePicMap, so that they select by the same condition. The callers
// put it after AND without parentheses, so a filter with an OR at its top level must bring its
// own.
CString CConstruction::DeliveryFilter()
{
    return m_XmlExpFilter.IsEmpty() ? CString("[写真整理フラグ] IN ('0', '1')") : m_XmlExpFilter;
}

int CConstruction::CountXmlPic()
{
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO <> %ld AND ", m_nID, TrashBoxID());
    return (int)rec::QueryNumber(m_pDatabase, sql + DeliveryFilter(), {}, 0);
}

int CConstruction::CountInvalidXmlPic()
{
    // A picture counts once when a required text column is empty.
    CString empty;
    for (int i = 0; i < tblPicture.GetSize(); ++i) {
        // Only text columns are tested, since the condition compares with an empty string.
        if (tblPicture[i].Rank(0) != 2 || tblPicture[i].SQLTyp() != SQL_VARCHAR) continue;
        CString c = CString("[") + tblPicture[i].Name() + "]";
        if (!empty.IsEmpty()) empty += " OR ";
        // NULL needs its own test, because in SQL a comparison of NULL with '' is not true.
        empty += c + " IS NULL OR " + c + " = ''";
    }
    // Without a required column the parentheses in the query would be empty and the SQL invalid.
    if (empty.IsEmpty()) return 0;
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO <> %ld AND ", m_nID, TrashBoxID());
    return (int)rec::QueryNumber(m_pDatabase, sql + DeliveryFilter() + " AND (" + empty + ")", {}, 0);
}

// Groups the picture numbers by classification path. The map gets one list per path, and keys
// records the paths in the order they were met, which the map itself does not keep. Returns 0 when
// the query fails, but 1 after a cancel. The caller must free the lists.
int CConstruction::MakePicMap(CMapStringToPtr& map, CStringArray& keys, CArray<long, long&>* boxes)
{
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("CON_RECNO = %ld", m_nID);
    // A null or empty list of boxes means no restriction, so the result then covers all boxes.
    if (boxes && boxes->GetSize() > 0) {
        CString list;
        for (int i = 0; i < boxes->GetSize(); ++i) {
            CString n;
            n.Format(i ? ",%ld" : "%ld", boxes->GetAt(i));
            list += n;
        }
        rs.m_strFilter += " AND CAB_RECNO IN (" + list + ")";
    }
    rs.m_strFilter += " AND " + DeliveryFilter();
    // Rows are appended to the lists as they are read, so this sort fixes the order of the
    // pictures within a path as well as the order of keys.
    rs.m_strSort = "[工種], [種別], [細別], [工種区分予備1], [工種区分予備2], [工種区分予備3], PIC_SORT";
    try {
        if (!rs.Open("SELECT PIC_RECNO, CAB_RECNO, [工種], [種別], [細別], [工種区分予備1], [工種区分予備2], "
                     "[工種区分予備3], PIC_SORT FROM PICTURE"))
            return 0;
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    // Progress is shown to a user at a main window; Cancel keeps the
    // pictures read so far.
    long total = rs.GetRecordCount(), done = 0;
    CDlgCancel* progress = rec::OpenProgress(total, "提出データ抽出中...", 0);
    long trash = TrashBoxID();
    for (; !rs.IsEOF(); rs.MoveNext(), ++done) {
        if (progress) {
            progress->m_progress.SetPos(done);
            if (progress->IsCancel()) break;
        }
        int box = 0, pic = 0;
        rs.GetField("CAB_RECNO", box);
        if (trash && box == trash) continue;
        rs.GetField("PIC_RECNO", pic);
        // The key of every row is its own: rows that share the values up to
        // an empty one may still differ after it.
        CString key = "\\", value;
        int last = 0;
        for (int c = 0; c < 6; ++c) {
            rs.GetField(kClassColumns[c], value);
            rec::ConvStd(value);
            if (c == 0) {
                key += value;
                continue;
            }
            if (value.IsEmpty()) continue;
            // Adds one backslash for each empty level skipped, so a gap stays visible: "A", empty,
            // "C" gives \A\\C, not \A\C. Empty levels at the end add nothing, and a row with no
            // class at all gets "\", the path of the root.
            for (int e = last + 1; e < c; ++e) key += "\\";
            key += "\\" + value;
            last = c;
        }
        void* list = NULL;
        if (!map.Lookup(key, list)) {
            list = new CNumberList;
            map.SetAt(key, list);
            keys.Add(key);
        }
        long n = pic;
        static_cast<CNumberList*>(list)->Add(n);
    }
    rec::CloseProgress(progress);
    return 1;
}

// Adds each box before its children and finishes its subtree before the next sibling. MakePicArray
// depends on this order.
void CConstruction::InsertTree(CStringArray& paths, CCabinet* box, const CString& path)
{
    for (int i = 0; i < box->CountCab(); ++i) {
        // The root path is already a backslash and is dropped here, so its child becomes \A rather
        // than \\A.
        CString child = (path == "\\" ? CString() : path) + "\\" + box->NameCab(i);
        paths.Add(child);
        InsertTree(paths, box->ItemCab(i), child);
    }
}

// The root path goes in even without a root box, so MakePicArray has an entry at index 0.
void CConstruction::MakeCabArray(CStringArray& paths)
{
    paths.Add("\\");
    if (RootCab()) InsertTree(paths, RootCab(), "\\");
}

int CConstruction::GetIndexFromArray(CStringArray& keys, const CString& key)
{
    for (int i = 0; i < keys.GetSize(); ++i)
        if (keys[i] == key) return i;
    return -1;
}

// Outputs the pictures of the box at index, then those of its subtree by recursion, then the ones
// left over below it. On return index stands on the last path of the subtree.
void CConstruction::MakePicArray(CStringArray& paths, int& index, CMapStringToPtr& map, CStringArray& keys,
                                 CArray<long, long&>& out)
{
    CString p = paths[index];
    // Taking a list also removes it from the map, so no picture is output twice and no list is
    // deleted twice, even if two boxes share a path.
    auto append = [&](const CString& key) {
        void* list = NULL;
        if (!map.Lookup(key, list)) return false;
        CNumberList* numbers = static_cast<CNumberList*>(list);
        out.Append(*numbers);
        delete numbers;
        map.RemoveKey(key);
        return true;
    };
    if (append(p)) {
        int k = GetIndexFromArray(keys, p);
        if (k >= 0) keys.RemoveAt(k);
    }
    bool root = p == "\\";
    while (index + 1 < paths.GetSize()) {
        const CString& next = paths[index + 1];
        if (next.GetLength() <= p.GetLength() || next.Left(p.GetLength()) != p) break;
        // A common beginning is not enough: \AB starts with \A but is not below it. The root path
        // ends in the separator itself and needs no such test.
        if (!root && next[p.GetLength()] != '\\') break;
        // The recursive call moves index on by reference. With \, \A, \A\B, \C the call for \A
        // returns with index 2, and the root goes on with \C at 3.
        ++index;
        MakePicArray(paths, index, map, keys, out);
    }
    // Pictures classified below this box without a box of their own, in
    // the order their keys were met; every one of them.
    CString prefix = root ? p : p + "\\";
    CStringArray rest;
    for (int k = 0; k < keys.GetSize(); ++k) {
        // At the root the prefix is "\", with which every key begins, so all pictures still
        // waiting are taken there.
        if (keys[k].Left(prefix.GetLength()) == prefix && append(keys[k])) continue;
        rest.Add(keys[k]);
    }
    keys.Copy(rest);
}

int CConstruction::GetXmlPic(CArray<long, long&>& out, CArray<long, long&>* boxes)
{
    out.RemoveAll();
    CMapStringToPtr map;
    CStringArray keys, paths;
    int result = 0;
    if (MakePicMap(map, keys, boxes)) {
        MakeCabArray(paths);
        int index = 0;
        MakePicArray(paths, index, map, keys, out);
        result = 1;
    }
    // Frees the lists MakePicArray did not take; those it took are no longer in the map.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* list = NULL;
        map.GetNextAssoc(pos, key, list);
        delete static_cast<CNumberList*>(list);
    }
    return result;
}

int CConstruction::CreateXmlCsv(const char* path)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText)) return 0;
    CCabinet* root = RootCab();
    if (!root) return 0;
    CString line = "\"" + Doubled(root->Name()) + "\"";
    CreateXmlCSVSub(file, root, line);
    file.Close();
    return 1;
}

// Writes one line per box without children, holding the names from the root down. For root R with
// box A containing B and C, the lines are "R","A","B" and "R","A","C"; A gets no line of its own.
int CConstruction::CreateXmlCSVSub(CStdioFile& file, CCabinet* box, CString& line)
{
    try {
        if (box->CountCab() == 0) {
            file.WriteString(line + "\n");
            return 1;
        }
        for (int i = 0; i < box->CountCab(); ++i) {
            // Each child extends its own copy of the line, so the names of siblings do not pile
            // up.
            CString next;
            next.Format("%s,\"%s\"", (LPCTSTR)line, (LPCTSTR)Doubled(box->NameCab(i)));
            CreateXmlCSVSub(file, box->ItemCab(i), next);
        }
    } catch (CFileException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}
