// Query boxes: the photos of a construction that a search grid, the date
// check or the input check finds, presented as a photo box.
#include "QueryCab.h"

#include <afxwin.h>

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Construction.h"
#include "DBSystem.h"
#include "DlgCancel.h"
#include "KeyPath.h"
#include "PicPart.h"
#include "Picture.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "dbms/dialect.h"

namespace {

const char kNoExifText[] = "【Exif情報がありません】";

// The name a found photo is listed under: its title, or its file name in
// parentheses when it has none.
CString DisplayName(CRecset& rs)
{
    CString title, jpn;
    rs.GetField("写真タイトル", title);
    if (!title.IsEmpty()) return title;
    rs.GetField("写真ファイル日本語名", jpn);
    return "(" + jpn + ")";
}

// The columns AddFound reads, in the order of the table; a search finds
// tens of thousands of photos, and the whole rows cost their transfer.
CString FoundColumns()
{
    static const char* const kUsed[] = {"PIC_RECNO", "CAB_RECNO", "写真タイトル", "写真ファイル日本語名"};
    CString list;
    for (int i = 0; i < tblPicture.GetSize(); ++i)
        for (const char* used : kUsed)
            if (strcmp(tblPicture[i].Name(), used) == 0) {
                if (!list.IsEmpty()) list += ",";
                list += "[";
                list += used;
                list += "]";
            }
    return list;
}

// Appends a found photo to both lists of the box.
void AddFound(CBCabinet* box, CConstruction* con, CRecset& rs, CDatabase* db)
{
    int id = 0, cab = 0;
    rs.GetField("PIC_RECNO", id);
    rs.GetField("CAB_RECNO", cab);
    CPicture* pic = new CPicture(id, con ? con->FindByID(cab) : NULL, db, NULL, 0, NULL);
    const CString name = DisplayName(rs);
    pic->SetName(name);
    // Filled in its place: tens of thousands are added in a row.
    const INT_PTR at = box->m_aryAll.GetSize();
    box->m_aryAll.SetSize(at + 1);
    PICTUREINFO& e = box->m_aryAll[at];
    e.lNo = id;
    e.strTitle = name;
    e.pPic = pic;
    box->m_mapPicture.SetAt(id, pic);
}

// Whether the box with that number lies in the given box's branch (the box
// itself included).
BOOL InBranch(CConstruction* con, CCabinet* top, long id)
{
    if (!con || !top) return FALSE;
    for (CCabinet* b = con->FindByID((int)id); b; b = con->FindByPID((int)b->ID()))
        if (b == top) return TRUE;
    return FALSE;
}

// ------------------------------------------------------- search conditions

// One literal of a condition cell: a quoted text (quotes inside doubled) or
// a number.
struct Literal {
    std::string text;
    bool quoted = false;
};

class CellParser {
public:
    explicit CellParser(const std::string& s) : m_s(s) {}

    void Blanks()
    {
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || IsWideBlank())) m_at += IsWideBlank() ? 2 : 1;
    }
    bool End()
    {
        Blanks();
        return m_at >= m_s.size();
    }
    // A keyword, letters compared without regard to case, followed by a
    // blank, a quote or the end.
    bool Word(const char* w)
    {
        Blanks();
        size_t n = strlen(w);
        if (m_s.size() - m_at < n || strncasecmp(m_s.c_str() + m_at, w, n) != 0) return false;
        if (m_at + n < m_s.size() && isalnum((unsigned char)m_s[m_at + n])) return false;
        m_at += n;
        return true;
    }
    // A comparison sign; the longest one that stands here.
    bool Op(std::string& op)
    {
        Blanks();
        static const char* const ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
        for (const char* o : ops)
            if (m_s.compare(m_at, strlen(o), o) == 0) {
                op = strcmp(o, "!=") == 0 ? "<>" : o;
                m_at += strlen(o);
                return true;
            }
        return false;
    }
    bool Value(Literal& lit)
    {
        Blanks();
        if (m_at >= m_s.size()) return false;
        if (m_s[m_at] == '\'') {
            std::string out;
            size_t i = m_at + 1;
            for (; i < m_s.size(); ++i) {
                unsigned char c = (unsigned char)m_s[i];
                if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < m_s.size()) {
                    out += m_s[i];
                    out += m_s[++i];
                    continue;
                }
                if (c == '\'') {
                    if (i + 1 < m_s.size() && m_s[i + 1] == '\'') {
                        out += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                out += (char)c;
            }
            if (i >= m_s.size()) return false;   // no closing quote
            m_at = i + 1;
            lit.text = out;
            lit.quoted = true;
            return true;
        }
        size_t start = m_at;
        if (m_s[m_at] == '-' || m_s[m_at] == '+') ++m_at;
        bool digits = false;
        while (m_at < m_s.size() && (isdigit((unsigned char)m_s[m_at]) || m_s[m_at] == '.')) {
            digits = digits || isdigit((unsigned char)m_s[m_at]);
            ++m_at;
        }
        if (!digits) {
            m_at = start;
            return false;
        }
        lit.text = m_s.substr(start, m_at - start);
        lit.quoted = false;
        return true;
    }

private:
    bool IsWideBlank() const
    {
        return m_at + 1 < m_s.size() && (unsigned char)m_s[m_at] == 0x81 && (unsigned char)m_s[m_at + 1] == 0x40;
    }
    std::string m_s;
    size_t m_at = 0;
};

// How the literals of one column are written.
struct ColumnKind {
    CString bracketed;   // "[name]"
    bool number = false; // an integer column
    int width = 0;       // number-as-text width, 0 for none
};

BOOL KindOf(const char* item, ColumnKind& kind)
{
    int i = tblPicture.FindIndex(rec::CheckColumn(tblPicture, item));
    if (i < 0) return FALSE;
    kind.bracketed = CString("[") + tblPicture[i].Name() + "]";
    short t = tblPicture[i].SQLTyp();
    kind.number = t == SQL_INTEGER || t == SQL_SMALLINT;
    kind.width = 0;
    for (const STRNUMINFO* p = FindStrNumTable("PICTURE"); p && p->column; ++p)
        if (strcmp(p->column, tblPicture[i].Name()) == 0) kind.width = p->width;
    return TRUE;
}

// A number stored as text is compared in its stored form: trimmed and
// right-aligned in its width ("%*.*s").
std::string MakeStrNum(const std::string& text, int width)
{
    CString t = text.c_str();
    t.Trim(" ");
    if (t.IsEmpty()) return std::string();
    CString out;
    out.Format("%*.*s", width, width, (LPCTSTR)t);
    return (LPCTSTR)out;
}

// The literal as SQL text for the column, or FALSE when it does not fit.
BOOL LiteralSql(CDatabase* db, const ColumnKind& kind, const Literal& lit, CString& sql, bool& empty)
{
    empty = false;
    if (kind.number) {
        // Numbers of integer columns: digits only, written as they are.
        CString t = lit.text.c_str();
        t.Trim(" ");
        if (t.IsEmpty()) {
            empty = lit.quoted;
            return lit.quoted;
        }
        const char* p = t;
        if (*p == '-' || *p == '+') ++p;
        if (!*p) return FALSE;
        for (; *p; ++p)
            if (!isdigit((unsigned char)*p)) return FALSE;
        sql = t;
        return TRUE;
    }
    std::string text = kind.width ? MakeStrNum(lit.text, kind.width) : lit.text;
    empty = text.empty();
    sql = db->GetDialect().QuoteLiteral(text).c_str();
    return TRUE;
}

// One cell as one comparison term on the column, with every literal written
// by the dialect; FALSE when the cell is none of the accepted forms.
BOOL CellTerm(CDatabase* db, const ColumnKind& kind, const CString& cell, CString& term)
{
    CellParser p((LPCTSTR)cell);
    std::string op;
    Literal a, b;
    CString sa, sb;
    bool ea = false, eb = false;
    if (p.Word("NOT")) {
        if (!p.Word("LIKE") || kind.number || !p.Value(a) || !a.quoted || !p.End()) return FALSE;
        op = "NOT LIKE";
    } else if (p.Word("LIKE")) {
        if (kind.number || !p.Value(a) || !a.quoted || !p.End()) return FALSE;
        op = "LIKE";
    } else if (p.Word("BETWEEN")) {
        if (!p.Value(a) || !p.Word("AND") || !p.Value(b) || !p.End()) return FALSE;
        if (!LiteralSql(db, kind, a, sa, ea) || !LiteralSql(db, kind, b, sb, eb) || ea || eb) return FALSE;
        term = kind.bracketed + " BETWEEN " + sa + " AND " + sb;
        return TRUE;
    } else {
        if (!p.Op(op) || !p.Value(a) || !p.End()) return FALSE;
    }
    if (op == "LIKE" || op == "NOT LIKE") {
        // The pattern keeps its wildcards; one character in brackets ("[%]",
        // "[_]", "[[]") stands for itself, and so does a backslash. Letters
        // compare without regard to case on both engines, as SQLite's LIKE
        // does: only the ASCII letters, on PostgreSQL by upper-casing both
        // sides. upper() under the "C" collation changes the ASCII letters
        // alone, whatever the database's locale, and costs a fraction of a
        // character-by-character translate() over every row scanned.
        dbms::Dialect& d = db->GetDialect();
        bool fold = d.GetEngine() == dbms::Engine::PostgreSQL;
        auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
        std::string pattern;
        const std::string& t = a.text;
        for (size_t i = 0; i < t.size(); ++i) {
            unsigned char c = (unsigned char)t[i];
            if (lead(c) && i + 1 < t.size()) {
                pattern += t[i];
                pattern += t[++i];
                continue;
            }
            if (c == '[' && i + 2 < t.size() && t[i + 2] == ']' && !lead((unsigned char)t[i + 1])) {
                c = (unsigned char)t[i + 1];
                i += 2;
                if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            } else if (c == '\\') {
                pattern += '\\';
            }
            if (fold && c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
            pattern += (char)c;
        }
        CString column = kind.bracketed;
        if (fold) column = "upper(" + column + " COLLATE \"C\")";
        term = column + " " + op.c_str() + " " + d.QuoteLiteral(pattern).c_str() + d.LikeEscapeClause();
        return TRUE;
    }
    if (!LiteralSql(db, kind, a, sa, ea)) return FALSE;
    if (ea && (op == "=" || op == "<>")) {
        // "= ''" and "<> ''" ask for an empty column.
        term = kind.bracketed + (op == "=" ? " IS NULL" : " IS NOT NULL");
        return TRUE;
    }
    if (ea) return FALSE;
    term = kind.bracketed + " " + op.c_str() + " " + sa;
    return TRUE;
}

}  // namespace

// ================================================================ CQueryCab

CQueryCab::CQueryCab(CStringArray& items, CStringArray& values, int scope, CCabinet* box, CConstruction* con,
                     CDatabase* db)
    : m_pScopeCab(box), m_pConstruction(con), m_nScope(scope), m_pPicRecset(NULL), m_nOpenQuery(0)
{
    m_pDatabase = db;
    m_strCondition.Format("%s = %ld", "CON_RECNO", con ? con->ID() : 0L);
    if (scope == 0) {
        CString s;
        s.Format(" AND %s <> %ld", "CAB_RECNO", con ? con->TrashBoxID() : 0L);
        m_strCondition += s;
    } else if (scope == 1) {
        CString s;
        s.Format(" AND %s = %ld", "CAB_RECNO", box ? box->ID() : 0L);
        m_strCondition += s;
    }
    CString user;
    if (!MakeQuery(items, values, user)) {
        // A condition that could not be read finds nothing rather than more
        // photos than were asked for.
        m_strCondition = "1 = 0";
        return;
    }
    if (!user.IsEmpty()) m_strCondition += " AND (" + user + ")";
}

CQueryCab::~CQueryCab()
{
    if (m_nOpenQuery != 0) {
        m_nOpenQuery = 1;
        Exit();
    }
    DelAllItem();
    delete m_pPicRecset;
    m_pPicRecset = NULL;
}

// Each cell of the grid is read as one comparison of its column: = <> < >
// <= >= with a value, LIKE or NOT LIKE with a quoted pattern, BETWEEN a
// value AND a value, or "= ''" / "<> ''" for an empty or a filled column.
// Values are quoted texts or numbers and go into the statement through the
// engine's quoting; numbers stored as text are padded to their width. The
// cells of a row are joined by AND, the rows by OR.
int CQueryCab::MakeQuery(CStringArray& items, CStringArray& values, CString& out)
{
    out.Empty();
    const int columns = (int)items.GetSize();
    if (columns == 0) return 1;
    const int rows = (int)values.GetSize() / columns;
    for (int r = 0; r < rows; ++r) {
        CString row;
        for (int c = 0; c < columns; ++c) {
            CString cell = values[r * columns + c];
            CString probe = cell;
            probe.Trim(" ");
            if (probe.IsEmpty()) continue;
            ColumnKind kind;
            CString term;
            if (!KindOf(items[c], kind) || !m_pDatabase || !CellTerm(m_pDatabase, kind, cell, term)) {
                CString text;
                text.Format("「%s」の検索条件「%s」を解釈できません。\n"
                            "=、<>、<、>、<=、>= に続けて値を、LIKE または NOT LIKE に続けて「'」で囲んだ文字列を、"
                            "BETWEEN に続けて値 AND 値を指定してください。",
                            (LPCTSTR)items[c], (LPCTSTR)cell);
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                out.Empty();
                return 0;
            }
            if (!row.IsEmpty()) row += " AND ";
            row += term;
        }
        if (row.IsEmpty()) continue;
        if (!out.IsEmpty()) out += " OR ";
        out += row;
    }
    return 1;
}

BOOL CQueryCab::IsReadableCell(CDatabase* db, const char* item, const CString& cell)
{
    CString probe = cell;
    probe.Trim(" ");
    if (probe.IsEmpty()) return TRUE;
    ColumnKind kind;
    CString term;
    return db && item && KindOf(item, kind) && CellTerm(db, kind, cell, term);
}

void CQueryCab::Init()
{
    if (m_nOpenQuery == 0) {
        if (!m_pPicRecset) m_pPicRecset = new CRecset(m_pDatabase);
        GetItemInfo();
    }
    ++m_nOpenQuery;
}

void CQueryCab::Exit()
{
    if (--m_nOpenQuery != 0) return;
    DelAllItem();
    delete m_pPicRecset;
    m_pPicRecset = NULL;
}

int CQueryCab::GetItemInfo()
{
    DelAllItem();
    CRecset rs(m_pDatabase);
    rs.m_strFilter = m_strCondition;
    BOOL sorted = FALSE;
    if (!m_strSortOrder.IsEmpty()) {
        CString column = m_strSortOrder;
        BOOL desc = column.Right(5) == " DESC";
        if (desc) column = column.Left(column.GetLength() - 5);
        column.Trim("[]");
        CString b = rec::BracketColumn(tblPicture, column);
        if (!b.IsEmpty()) {
            rs.m_strSort = b + (desc ? " DESC" : "");
            sorted = TRUE;
        }
    }
    if (!sorted) rs.m_strSort = "PIC_RECNO";
    rs.SetDefaultType(CRecordset::forwardOnly);
    try {
        if (!rs.Open("SELECT " + FoundColumns() + " FROM PICTURE")) return 0;
        // Room for every row read at once.
        const long rows = rs.GetRecordCount();
        if (rows > m_aryAll.GetSize()) m_aryAll.SetSize(0, rows);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            if (m_nScope == 2) {
                int cab = 0;
                rs.GetField("CAB_RECNO", cab);
                if (!InBranch(m_pConstruction, m_pScopeCab, cab)) continue;
            }
            // The list doubles as it fills: growing it by a fixed step
            // copied it over and over for tens of thousands of photos.
            const INT_PTR n = m_aryAll.GetSize();
            if (n >= 1024 && (n & (n - 1)) == 0) m_aryAll.SetSize(n, n);
            AddFound(this, m_pConstruction, rs, m_pDatabase);
        }
        rec::SafeRClose(rs);
    } catch (CDBException* e) {
        e->Delete();
    }
    m_aryView.Copy(m_aryAll);
    return 1;
}

// Releases this connection's marks on the photos found, and on no others.
short CQueryCab::ClearLock()
{
    if (m_aryAll.GetSize() == 0) return SQL_SUCCESS;
    const size_t chunk = 500;
    std::vector<long> found((size_t)m_aryAll.GetSize()), marked;
    for (INT_PTR i = 0; i < m_aryAll.GetSize(); ++i) found[(size_t)i] = m_aryAll[i].lNo;
    // A few photos found are released in one statement. The photos this
    // connection marks are few, but the photos found may be tens of
    // thousands: then the marked ones are read first, and only those of them
    // that were found are released.
    if (found.size() <= chunk) {
        marked = found;
    } else {
        if (!m_pDatabase || !m_pDatabase->IsOpen()) return SQL_ERROR;
        std::sort(found.begin(), found.end());
        try {
            dbms::Stmt st(m_pDatabase->m_hdbc);
            st.Query((LPCTSTR)m_pDatabase->TranslateSQL("SELECT PIC_RECNO FROM PICTURE WHERE DB_CONNECT = ?"),
                     {(LPCTSTR)CDBSystem::m_connect_id});
            while (st.Fetch()) {
                const long id = (long)st.Int(1);
                if (std::binary_search(found.begin(), found.end(), id)) marked.push_back(id);
            }
        } catch (const dbms::Error& e) {
            return e.rc;
        }
    }
    SQLRETURN rc = SQL_SUCCESS;
    for (size_t start = 0; start < marked.size(); start += chunk) {
        CString sql = "UPDATE PICTURE SET DB_CONNECT = NULL WHERE DB_CONNECT = ? AND PIC_RECNO IN (";
        for (size_t i = start; i < marked.size() && i < start + chunk; ++i) {
            CString n;
            n.Format(i > start ? ",%ld" : "%ld", marked[i]);
            sql += n;
        }
        sql += ")";
        rc = rec::TryExec(m_pDatabase, sql, {(LPCTSTR)CDBSystem::m_connect_id});
        if (rec::Failed(rc)) return (short)rc;
    }
    return rc == SQL_NO_DATA ? SQL_SUCCESS : (short)rc;
}

void CQueryCab::SetLocks(CDatabase* db, const std::vector<CPicture*>& pics)
{
    const bool rightless = !(CDBSystem::m_pic_perm & 8);
    std::vector<long> ids;
    for (CPicture* pic : pics) ids.push_back(pic->ID());
    const std::vector<int> taken = rec::TakeRowLocks(db, "PICTURE", "PIC_RECNO", ids, rightless);
    for (size_t i = 0; i < pics.size(); ++i) pics[i]->m_nLockState = rightless ? 3 : (taken[i] ? 1 : 2);
}

// ========================================================== the two checks

namespace {

// The photos a check looks at: those selected for delivery.
CString CheckFilter(CConstruction* con)
{
    CString f;
    f.Format("%s = %ld", "CON_RECNO", con ? con->ID() : 0L);
    const CString& delivery = CConstruction::GetXmlExpFilter();
    if (delivery.IsEmpty())
        f += " AND [写真整理フラグ] IN ('0', '1')";
    else
        f += " AND " + delivery;
    return f;
}

// Runs a check over the selected photos with the cancel dialog; check()
// looks at the current row. The status tells whether the user cancelled.
template <class F>
int RunCheck(CCabinet* box, CConstruction* con, CDatabase* db, const char* format, int& status, F check)
{
    box->DelAllItem();
    CRecset rs(db);
    rs.m_strFilter = CheckFilter(con);
    rs.m_strSort = "PIC_RECNO";
    try {
        if (!rs.OpenNoImagePic() || rs.IsEOF()) return 0;
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    CWnd* main = AfxGetMainWnd();
    CDlgCancel dlg(main);
    if (dlg.DoCreate(main)) dlg.ShowWindow(SW_SHOW);
    const long count = rs.GetRecordCount();
    dlg.m_progress.SetRange32(0, (int)count);
    int k = 0;
    try {
        while (!rs.IsEOF()) {
            if (dlg.IsCancel()) break;
            check(rs);
            ++k;
            dlg.m_strMessage.Format(format, k, (int)count);
            dlg.m_progress.SetPos(k);
            dlg.UpdateData(FALSE);
            rs.MoveNext();
        }
    } catch (CDBException* e) {
        e->Delete();
    }
    status = dlg.m_bCancel;
    dlg.DoExit();
    rec::SafeRClose(rs);
    box->m_aryView.Copy(box->m_aryAll);
    return 1;
}

BOOL InTrash(CConstruction* con, CRecset& rs)
{
    int cab = 0;
    rs.GetField("CAB_RECNO", cab);
    return con && con->TrashBox() && cab == con->TrashBoxID();
}

}  // namespace

CQueryExifDate::CQueryExifDate(CConstruction* con, CDatabase* db)
    : CCabinet(0, NULL, NULL), m_pPicRecset(NULL), m_pQueryCon(con), m_nOpenQuery(0),
      m_nEnterKbn(con ? con->GetEnterKbn() : 0), m_nStatus(0), m_nQueryCond(0)
{
    m_pDatabase = db;
}

CQueryExifDate::~CQueryExifDate()
{
    if (m_nOpenQuery != 0) {
        m_nOpenQuery = 1;
        Exit();
    }
    DelAllItem();
}

void CQueryExifDate::Init()
{
    if (m_nOpenQuery == 0) {
        m_pPicRecset = new CRecset(m_pDatabase);
        GetItemInfo();
    }
    ++m_nOpenQuery;
}

int CQueryExifDate::GetItemInfo()
{
    return RunCheck(this, m_pQueryCon, m_pDatabase, "写真日付の整合性チェック中(%d/%d)...", m_nStatus,
                    [&](CRecset& rs) { CheckExifDate(rs); });
}

int CQueryExifDate::CheckExifDate(CRecset& rs)
{
    CConstruction* con = m_pQueryCon;
    if (InTrash(con, rs)) return 0;
    int id = 0;
    rs.GetField("PIC_RECNO", id);
    CString shot, exif, file;
    CPicture* pic = con ? con->GetByIDPic(id, 1) : NULL;
    if (pic) {
        pic->Init(1);
        pic->GetField("撮影年月日", shot);
        pic->GetField("Exif撮影日付", exif);
        pic->GetField("ファイル更新日付", file);
        try {
            pic->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
        delete pic;
    }
    const int cond = m_nQueryCond;
    const BOOL noExif = exif == kNoExifText;
    BOOL listed = ((cond & 1) && (noExif || exif == "00000000")) || ((cond & 2) && !noExif && exif != shot) ||
                  ((cond & 4) && shot != file);
    if (!listed) return 0;
    AddFound(this, con, rs, m_pDatabase);
    return 1;
}

void CQueryExifDate::Exit()
{
    if (--m_nOpenQuery != 0) return;
    DelAllItem();
    if (m_pPicRecset) {
        rec::SafeRClose(*m_pPicRecset);
        delete m_pPicRecset;
        m_pPicRecset = NULL;
    }
}

int CQueryExifDate::ClearPictFlag()
{
    int asked = 0, answer = IDNO;
    for (int i = 0; i < m_aryView.GetSize(); ++i) {
        CPicture* pic = m_aryView[i].pPic;
        if (!pic) continue;
        pic->Init(0);
        CString key, none;
        pic->GetField("代表写真", key);
        if (key != "1") {
            pic->SetField("写真整理フラグ", none);
        } else {
            if (!asked) {
                asked = 1;
                answer = AfxMessageBox("代表写真も解除されますが、よろしいですか？", MB_YESNO | MB_ICONQUESTION);
            }
            if (answer == IDYES) {
                pic->SetField("代表写真", none);
                pic->SetField("写真整理フラグ", none);
            }
        }
        try {
            pic->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    return (int)m_aryView.GetSize();
}

CQueryNoInput::CQueryNoInput(CConstruction* con, CDatabase* db)
    : CCabinet(0, NULL, NULL), m_pPicRecset(NULL), m_pQueryCon(con), m_nOpenQuery(0),
      m_nEnterKbn(con ? con->GetEnterKbn() : 0), m_nStatus(0), m_pfnConvValue(NULL), m_pParts(NULL)
{
    m_pDatabase = db;
}

CQueryNoInput::~CQueryNoInput()
{
    if (m_nOpenQuery != 0) {
        m_nOpenQuery = 1;
        Exit();
    }
    DelAllItem();
}

void CQueryNoInput::Init()
{
    if (m_nOpenQuery == 0) {
        m_pPicRecset = new CRecset(m_pDatabase);
        GetItemInfo();
    }
    ++m_nOpenQuery;
}

int CQueryNoInput::GetItemInfo()
{
    CConstruction* con = m_pQueryCon;
    rec::SiteFields lib;
    auto nameDef = lib.Get<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef");
    auto rank = lib.Get<PFN_GetSiteFieldsRank>("GetSiteFieldsRank");
    m_pfnConvValue = lib.Get<PFN_GetSiteFieldsConvValue>("GetSiteFieldsConvValue");
    CStringArray labels, fields;
    if (nameDef && rank && m_pfnConvValue) nameDef(con ? con->GetKijyunNo() : 0, 2, &labels, &fields);
    std::vector<int> ranks;
    for (int i = 0; i < fields.GetSize(); ++i) ranks.push_back(rank(3, fields[i]));
    // The classification parts are read once for the whole check.
    CPicPart parts;
    m_pParts = &parts;
    int r = RunCheck(this, con, m_pDatabase, "写真情報の入力チェック中(%d/%d)...", m_nStatus, [&](CRecset& rs) {
        for (int f = 0; f < fields.GetSize(); ++f)
            if (CheckNoInput(rs, fields[f], ranks[f])) return;
    });
    m_pParts = NULL;
    m_pfnConvValue = NULL;
    return r;
}

int CQueryNoInput::CheckNoInput(CRecset& rs, const char* field, int rank)
{
    CConstruction* con = m_pQueryCon;
    if (InTrash(con, rs)) return 0;
    CString value, category, major;
    rs.GetField(field, value);
    rs.GetField("写真区分", category);
    rs.GetField("写真-大分類", major);
    auto refused = [&](int checkList) {
        return !value.IsEmpty() && m_pfnConvValue && !m_pfnConvValue(3, field, &value, 1, checkList);
    };
    BOOL listed = FALSE;
    if (m_nEnterKbn == 7) {
        listed = (rank == 2 && value.IsEmpty()) || refused(0);
    } else if (rank == 2 && value.IsEmpty()) {
        listed = TRUE;
    } else if (CDBSystem::m_KouCheck && major == "工事") {
        // The work-kind items follow the ranks their category gives them.
        int r = CheckPicPart(field, category);
        listed = (r == 1 && value.IsEmpty()) || (r == 3 && !value.IsEmpty()) || category.IsEmpty();
    } else {
        listed = refused(major == "工事" ? 1 : 0);
    }
    if (!listed) return 0;
    AddFound(this, con, rs, m_pDatabase);
    return 1;
}

int CQueryNoInput::CheckPicPart(const char* field, const char* category)
{
    CPicPart own;
    CPicPart& parts = m_pParts ? *m_pParts : own;
    if (parts.GetSize() <= 0) return 0;
    int at = parts.FindIndex(category);
    PICPART& part = parts[at < 0 ? 0 : at];
    if (strcmp(field, "工種") == 0) return part.KouRank();
    if (strcmp(field, "種別") == 0) return part.SyuRank();
    if (strcmp(field, "細別") == 0) return part.SaiRank();
    return 0;
}

void CQueryNoInput::Exit()
{
    if (--m_nOpenQuery != 0) return;
    DelAllItem();
    if (m_pPicRecset) {
        rec::SafeRClose(*m_pPicRecset);
        delete m_pPicRecset;
        m_pPicRecset = NULL;
    }
}
