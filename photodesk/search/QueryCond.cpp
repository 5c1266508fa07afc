// The condition texts of the detail search grid and their editor.
#include "QueryCond.h"

#include <SiteFields.h>
#include <StrExt.h>

#include <string.h>
#include <strings.h>

// Turns an operator and up to two typed keys into a condition text and reads such a text back.
// EditCond drives the round trip: the item name sets the field, the old text is parsed into
// members, the dialog changes them, and a new text is written from them. The table ties each radio
// button to its format and key count; building, the dialog's buttons and the lookup work from it,
// while parsing picks the ids in its own branches. The field has to be set before a text is parsed
// or written, since it decides how keys are converted and whether LIKE is accepted.
const QueryOperator g_queryOperators[14] = {
    {IDC_QC_EQUAL, "等しい", "= '%s'", 1, 0},
    {IDC_QC_NOTEQUAL, "異なる", "<> '%s'", 1, 0},
    {IDC_QC_ATLEAST, "以上", ">= '%s'", 1, 0},
    {IDC_QC_ATMOST, "以下", "<= '%s'", 1, 0},
    {IDC_QC_GREATER, "より大きい", "> '%s'", 1, 0},
    {IDC_QC_LESS, "より小さい", "< '%s'", 1, 0},
    {IDC_QC_CONTAINS, "含む", "LIKE '%%%s%%'", 1, 1},
    {IDC_QC_NOTCONTAINS, "含まない", "NOT LIKE '%%%s%%'", 1, 1},
    {IDC_QC_PREFIX, "先頭一致", "LIKE '%s%%'", 1, 1},
    {IDC_QC_NOTPREFIX, "先頭不一致", "NOT LIKE '%s%%'", 1, 1},
    {IDC_QC_SUFFIX, "後方一致", "LIKE '%%%s'", 1, 1},
    {IDC_QC_NOTSUFFIX, "後方不一致", "NOT LIKE '%%%s'", 1, 1},
    {IDC_QC_RANGE, "範囲", "BETWEEN '%s' AND '%s'", 2, 0},
    {IDC_QC_LIKE, "LIKE", "LIKE '%s'", 1, 1},
};

// Works on bytes of code page 932. The key "50%_a" becomes "50[%][_]a"; a "]" needs no brackets of
// its own and is copied as it is.
CString EscapeLikeKey(const CString& key)
{
    CString out;
    for (int i = 0; i < key.GetLength(); ++i) {
        unsigned char c = (unsigned char)key[i];
        // A double-byte character is copied as a pair, so its trail byte is never tested as a
        // wildcard. A lead byte that ends the string has no partner and is copied alone.
        if (AfxIsDBCSLeadByte932(c) && i + 1 < key.GetLength()) {
            out += key[i];
            out += key[++i];
            continue;
        }
        if (c == '%' || c == '_' || c == '[') {
            out += '[';
            out += (char)c;
            out += ']';
        } else {
            out += (char)c;
        }
    }
    return out;
}

CString UnescapeLikeKey(const CString& pattern)
{
    CString out;
    for (int i = 0; i < pattern.GetLength(); ++i) {
        unsigned char c = (unsigned char)pattern[i];
        if (AfxIsDBCSLeadByte932(c) && i + 1 < pattern.GetLength()) {
            out += pattern[i];
            out += pattern[++i];
            continue;
        }
        // Only a complete group of "[", one single-byte character and "]" is unwrapped, so "50[%]"
        // gives "50%" while "[ab]" stays. The lead byte test is needed because "]" can also be the
        // trail byte of a double-byte character after "[".
        if (c == '[' && i + 2 < pattern.GetLength() && pattern[i + 2] == ']' &&
            !AfxIsDBCSLeadByte932((unsigned char)pattern[i + 1])) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        out += (char)c;
    }
    return out;
}

// Returns a pointer into the static table, or null for an id that is no operator; MakeCondText
// then falls back to the first entry.
const QueryOperator* FindQueryOperator(UINT id)
{
    for (const QueryOperator& op : g_queryOperators)
        if (op.id == id) return &op;
    return nullptr;
}

namespace {

// A blank of either width.
int BlankLength(const char* p)
{
    unsigned char c = (unsigned char)*p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
    // The double-byte blank of code page 932. Reading p[1] stays inside the string, because p[0]
    // is not the terminator here.
    if (c == 0x81 && (unsigned char)p[1] == 0x40) return 2;
    return 0;
}

// SQL writes a quote inside a literal twice, so the key 5'6 becomes 5''6.
void DoubleQuotes(CString& s)
{
    s.Replace("'", "''");
}

}  // namespace

// The id range 1097 to 1113 also spans the item and key fields (1098, 1107, 1108). OnOperator
// therefore ignores the id and asks the buttons of the operator table.
BEGIN_MESSAGE_MAP(CDlgQueryCond, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_QC_EQUAL, IDC_QC_LIKE, OnOperator)
END_MESSAGE_MAP()

CDlgQueryCond::CDlgQueryCond(CWnd* parent)
    : CDialog(IDD, parent), m_nField(-1), m_bNoPattern(0), m_nOperator(IDC_QC_EQUAL)
{
}

void CDlgQueryCond::SetItem(const char* item)
{
    m_strItem = item ? item : "";
    m_nField = -1;
    m_bNoPattern = 0;
    // This item skips the field lookup: pattern operators stay allowed, and its keys are converted
    // as for an unknown field.
    if (m_strItem == "写真整理フラグ") return;
    int i = sitefields::fldPicture.FindIndex(m_strItem);
    if (i < 0) return;
    m_nField = i;
    int type = sitefields::fldPicture.GetAt(i).Type();
    m_bNoPattern = type == SFT_NUMBER || type == SFT_DATE;
}

// SetItem comes first because ParseCondText depends on the field and the no-pattern flag. A text
// that does not parse still opens the dialog, with equality and empty keys; on cancel the caller's
// text is untouched.
int CDlgQueryCond::EditCond(const char* item, CString& text)
{
    SetItem(item);
    ParseCondText(text);
    if (DoModal() != IDOK) return 0;
    text = MakeCondText();
    return 1;
}

// Keys go to the stored form of their field before the text is written and
// come back in the shown form when a text is read. Values that do not pass
// the field's check stay as typed.
void CDlgQueryCond::ConvertKey(CString& key, int toStored) const
{
    if (m_nField >= 0 && m_nField < sitefields::fldPicture.GetSize()) {
        CString v = key;
        sitefields::fldPicture.GetAt(m_nField).ConvValue(v, toStored, 1, 0);
        key = v;
    } else if (toStored) {
        key = CStrExt::StrMbcToMbb(key);
    }
}

// Keys are converted first, then escaped, then their quotes doubled, so the later steps see the
// final characters. If conversion leaves it unchanged, a prefix key "50%" becomes "50[%]" and then
// "LIKE '50[%]%'".
CString CDlgQueryCond::MakeCondText()
{
    const QueryOperator* op = FindQueryOperator(m_nOperator);
    if (!op) op = &g_queryOperators[0];
    CString k1 = m_strKey1, k2 = m_strKey2;
    ConvertKey(k1, 1);
    ConvertKey(k2, 1);
    // The key of a contains, prefix or suffix search is text, not a pattern.
    if (op->pattern && op->id != IDC_QC_LIKE) k1 = EscapeLikeKey(k1);
    DoubleQuotes(k1);
    DoubleQuotes(k2);
    k1.TrimRight(" ");
    CString text;
    if (op->keys == 2)
        text.Format(op->format, (LPCTSTR)k1, (LPCTSTR)k2);
    else
        text.Format(op->format, (LPCTSTR)k1);
    return text;
}

// Skips leading blanks and moves pos behind the word it read. With "= 'abc'" the first call gives
// "=" and pos 1, the second gives "abc" and pos 7. The end of the text, an unclosed quote or an
// unknown word gives -1.
int CDlgQueryCond::GetToken(const char* text, CString& word, int& pos)
{
    word.Empty();
    if (!text) return -1;
    int len = (int)strlen(text);
    if (pos < 0 || pos > len) return -1;
    while (pos < len) {
        int n = BlankLength(text + pos);
        if (!n) break;
        pos += n;
    }
    if (pos >= len) return -1;
    if (text[pos] == '\'') {
        // No trail byte of the code page is a quote, so the first quote ends
        // the value.
        const char* end = strchr(text + pos + 1, '\'');
        if (!end) return -1;
        word = CString(text + pos + 1, (int)(end - text - pos - 1));
        pos = (int)(end - text) + 1;
        return 1;
    }
    // Longer signs must stand before their own beginnings: with ">" ahead of ">=", the text ">=
    // '5'" would be read as ">" and then fail at "=". The word returned is the table's spelling,
    // so lower case input still matches the comparisons in ParseCondText.
    static const char* const keywords[] = {"NOT", "BETWEEN", "AND", "LIKE", ">=", "<=", "<>", "=", ">", "<"};
    for (const char* k : keywords) {
        size_t n = strlen(k);
        if (strncasecmp(text + pos, k, n) == 0) {
            word = k;
            pos += (int)n;
            return 0;
        }
    }
    return -1;
}

// The flags add up: "%abc" gives 1, "%abc%" gives 3 and "%a%b" gives 5. A lone "%" is both first
// and last character and also gives 3.
int CDlgQueryCond::GetWildcardKind(const CString& value)
{
    int kind = 0;
    int n = value.GetLength();
    if (n > 0 && value[0] == '%') kind |= 1;
    if (n > 0 && value[n - 1] == '%') kind |= 2;
    // A "%" in brackets ("[%]") stands for itself.
    for (int i = 1; i < n - 1; ++i) {
        unsigned char c = (unsigned char)value[i];
        if (AfxIsDBCSLeadByte932(c)) {
            ++i;
            continue;
        }
        if (c == '[' && i + 2 < n && value[i + 2] == ']') {
            i += 2;
            continue;
        }
        if (c == '%') {
            kind |= 4;
            break;
        }
    }
    return kind;
}

// Expects an optional NOT, a keyword and a quoted value; BETWEEN also needs AND and a second
// value.
int CDlgQueryCond::ParseCondText(const char* text)
{
    m_nOperator = IDC_QC_EQUAL;
    m_strKey1.Empty();
    m_strKey2.Empty();
    auto fail = [this]() {
        m_nOperator = IDC_QC_EQUAL;
        m_strKey1.Empty();
        m_strKey2.Empty();
        return 0;
    };
    int pos = 0;
    CString word, key1, key2;
    if (GetToken(text, word, pos) != 0 || word == "AND") return fail();
    bool negate = false;
    if (word == "NOT") {
        negate = true;
        if (GetToken(text, word, pos) != 0) return fail();
    }
    CString keyword = word;
    if (GetToken(text, key1, pos) != 1) return fail();
    // A negated comparison is folded into its opposite, so "NOT >= '5'" is read as less than 5 and
    // would be written back as "< '5'".
    UINT op = IDC_QC_EQUAL;
    if (keyword == ">=")
        op = negate ? IDC_QC_LESS : IDC_QC_ATLEAST;
    else if (keyword == "<=")
        op = negate ? IDC_QC_GREATER : IDC_QC_ATMOST;
    else if (keyword == "=")
        op = negate ? IDC_QC_NOTEQUAL : IDC_QC_EQUAL;
    else if (keyword == "<>")
        op = negate ? IDC_QC_EQUAL : IDC_QC_NOTEQUAL;
    else if (keyword == ">")
        op = negate ? IDC_QC_ATMOST : IDC_QC_GREATER;
    else if (keyword == "<")
        op = negate ? IDC_QC_ATLEAST : IDC_QC_LESS;
    else if (keyword == "LIKE") {
        // The dialog disables the pattern buttons for number and date fields, so a LIKE text must
        // not select one of them.
        if (m_bNoPattern) return fail();
        switch (GetWildcardKind(key1)) {
        case 1:
            key1 = UnescapeLikeKey(key1.Mid(1));
            op = negate ? IDC_QC_NOTSUFFIX : IDC_QC_SUFFIX;
            break;
        case 2:
            key1 = UnescapeLikeKey(key1.Left(key1.GetLength() - 1));
            op = negate ? IDC_QC_NOTPREFIX : IDC_QC_PREFIX;
            break;
        case 3:
            // A lone "%" has kind 3 but only one character, so it yields an empty key. For "%abc%"
            // the middle three characters remain.
            key1 = key1.GetLength() >= 2 ? UnescapeLikeKey(key1.Mid(1, key1.GetLength() - 2)) : CString();
            op = negate ? IDC_QC_NOTCONTAINS : IDC_QC_CONTAINS;
            break;
        default:
            // Other wildcard layouts stay raw patterns under the LIKE operator, which has no
            // negated counterpart in the table.
            if (negate) return fail();
            op = IDC_QC_LIKE;
            break;
        }
    } else if (keyword == "BETWEEN") {
        // The table has no negated range either, so NOT BETWEEN is refused.
        if (negate) return fail();
        if (GetToken(text, word, pos) != 0 || word != "AND") return fail();
        if (GetToken(text, key2, pos) != 1) return fail();
        op = IDC_QC_RANGE;
    }
    // The reverse order of MakeCondText: brackets are already removed when the keys are converted
    // to the shown form.
    if (m_nField >= 0) {
        ConvertKey(key1, 0);
        ConvertKey(key2, 0);
    }
    // The members take the new values only here, after the last check that can fail.
    m_nOperator = op;
    m_strKey1 = key1;
    m_strKey2 = key2;
    return 1;
}

void CDlgQueryCond::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QC_KEY2, m_edKey2);
    DDX_Text(pDX, IDC_QC_KEY1, m_strKey1);
    DDX_Text(pDX, IDC_QC_KEY2, m_strKey2);
    DDX_Text(pDX, IDC_QC_ITEM, m_strItem);
}

BOOL CDlgQueryCond::OnInitDialog()
{
    // The base class runs the data exchange, which attaches m_edKey2 and shows the parsed keys;
    // m_edKey2 cannot be enabled or disabled before that.
    CDialog::OnInitDialog();
    for (const QueryOperator& op : g_queryOperators) {
        CWnd* w = GetDlgItem(op.id);
        if (!w) continue;
        if (op.pattern && m_bNoPattern) w->EnableWindow(FALSE);
        CheckDlgButton(op.id, op.id == m_nOperator ? BST_CHECKED : BST_UNCHECKED);
    }
    // Only the range operator takes a second key.
    m_edKey2.EnableWindow(m_nOperator == IDC_QC_RANGE);
    return TRUE;
}

void CDlgQueryCond::OnOperator(UINT)
{
    for (const QueryOperator& op : g_queryOperators)
        if (IsDlgButtonChecked(op.id)) m_nOperator = op.id;
    m_edKey2.EnableWindow(m_nOperator == IDC_QC_RANGE);
}

void CDlgQueryCond::OnOK()
{
    // When the exchange fails the dialog stays open. Otherwise the buttons are read once more, so
    // m_nOperator matches what is checked when EditCond builds the text.
    if (!UpdateData(TRUE)) return;
    OnOperator(0);
    EndDialog(IDOK);
}
