// Every text of a planned delivery checked before anything is written: each
// photo's elements against the characters the standards allow and the kind
// and length the construction's standard gives the field, and every other
// XML text of the delivery (the construction and index sections, the
// completion documents' files) against the characters a Shift_JIS reader
// takes. The findings name the photo as its card shows it, the field and
// the character; nothing is written while there is one.
#include "PlanData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include <win/codepage.h>

#include "Construction.h"
#include "DeliveryText.h"
#include "FieldInfo.h"
#include "FolderTables.h"
#include "PeStrings.h"
#include "StdFile.h"

namespace {

// An element line "<name>value</name>" (with its indentation): the name
// and the value as the user typed it (the reserved characters' entities
// turned back). False for opening and closing lines of groups.
bool ElementLine(const CString& line, CString& name, CString& value)
{
    // Searched byte by byte: '<' and '>' are never the second byte of a
    // double-byte character.
    const char* s = line;
    const char* open = strchr(s, '<');
    if (!open || open[1] == '\0' || open[1] == '/') return false;
    const char* close = strchr(open, '>');
    if (!close) return false;
    const char* end = strstr(close, "</");
    if (!end) return false;
    name = CString(open + 1, static_cast<int>(close - open - 1));
    value = XmlYoyaku::XmlStr2Yoyaku(CString(close + 1, static_cast<int>(end - close - 1)));
    return true;
}

// The fields of an element name: the reserve elements stand for their
// numbered fields.
struct FieldRules {
    CString standard;
    std::map<CString, std::pair<int, int>> known;
    std::pair<int, int> Rule(const CString& element)
    {
        auto it = known.find(element);
        if (it != known.end()) return it->second;
        int kind = DELIVERY_TEXT, max = -1;
        if (!standard.IsEmpty() && !GetDeliveryFieldRule(NULL, standard, element, &kind, &max))
            GetDeliveryFieldRule(NULL, standard, element + "1", &kind, &max);
        return known[element] = {kind, max};
    }
};

// The text of a memory file, leaving it positioned at its end.
CString Text(CStdMemFile* file)
{
    CString s;
    if (!file || file->GetLength() == 0) return s;
    UINT n = static_cast<UINT>(file->GetLength());
    file->SeekToBegin();
    UINT got = file->Read(s.GetBuffer(static_cast<int>(n)), n);
    s.ReleaseBuffer(static_cast<int>(got));
    file->SeekToEnd();
    return s;
}

// The element that holds a position of an XML text: the name of the last
// opening tag before it.
CString ElementAt(const CString& text, int pos)
{
    for (int i = pos; i >= 0; --i) {
        if (text[i] != '<' || i + 1 >= text.GetLength() || text[i + 1] == '/' || text[i + 1] == '?' ||
            text[i + 1] == '!')
            continue;
        int end = i + 1;
        while (end < text.GetLength() && text[end] != '>' && text[end] != ' ') ++end;
        return text.Mid(i + 1, end - i - 1);
    }
    return CString();
}

bool StartsAt(const CString& text, int pos, const char* piece)
{
    size_t n = strlen(piece);
    return pos + (int)n <= text.GetLength() && memcmp((LPCTSTR)text + pos, piece, n) == 0;
}

// Whether the white space at a position lays the file out (between a tag's
// end and the next tag) rather than standing in an element's text.
bool IsLayout(const unsigned char* p, int i, int n)
{
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int a = i, b = i;
    while (a >= 0 && blank(p[a])) --a;
    while (b < n && blank(p[b])) ++b;
    return (a < 0 || p[a] == '>') && (b >= n || p[b] == '<');
}

// The first line break of a stored value that its field holds on one line,
// as a character fault. The writer puts every value on one line, so a break
// in a one-line item (a title) would go without the user knowing; a field
// of several lines (an explanation) has its lines run together as written.
bool OneLineBreak(const CString& element, const CString& stored, DELIVERYTEXT_FAULT& fault)
{
    const int at = stored.FindOneOf("\r\n");
    if (at < 0) return false;
    const int field = tblPicture.FindIndex(element);
    if (field < 0 || tblPicture[field].Line() > 1) return false;
    fault = {};
    fault.nKind = 1;
    fault.nOffset = at;
    fault.nCode = (unsigned char)stored[at];
    fault.szChar[0] = stored[at];
    return true;
}

}  // namespace

// The photo as its card shows it on its first line: the name of the file it
// was registered from; its title when that name is empty, the stored file's
// own name last.
CString CXmlExpJob::PhotoCardName(const std::vector<CString>& row) const
{
    CString title = plan->Get(row, "写真ファイル日本語名");
    if (title.IsEmpty()) title = plan->Get(row, "写真タイトル");
    if (title.IsEmpty()) title = RegisteredName(row);
    // On one line, as the card shows it.
    title.Replace("\r\n", " ");
    title.Replace('\r', ' ');
    title.Replace('\n', ' ');
    return title;
}

// The name of the file a photo was registered from; the stored file's own
// name when the record has none.
CString CXmlExpJob::RegisteredName(const std::vector<CString>& row) const
{
    CString name = plan->Get(row, "写真ファイル日本語名");
    if (name.IsEmpty()) {
        name = plan->Get(row, "PIC_SAVEPATH");
        int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
        name = name.Mid(cut + 1);
    }
    return name;
}

int CXmlExpJob::CheckDeliveryTexts(CStringArray& lines)
{
    FieldRules rules;
    if (construction) {
        CArray<KIJYUNINFO, KIJYUNINFO&>* list = construction->GetKijyunArray();
        int n = construction->GetKijyunNo();
        if (list && n >= 0 && n < list->GetSize()) rules.standard = list->GetAt(n).strFile;
    }
    lines.RemoveAll();
    for (int i = 0; i < photoEntries.GetSize(); ++i) {
        auto* e = static_cast<CXmlExpEntry*>(photoEntries[i]);
        auto named = plan->photoNames.find(e);
        CString photo = named == plan->photoNames.end() ? e->targetName : named->second;
        auto stored = plan->photoBreaks.find(e);
        for (int l = 0; l < e->lines.lines.GetSize(); ++l) {
            CString name, value;
            if (!ElementLine(e->lines.lines[l], name, value) || value.IsEmpty()) continue;
            std::pair<int, int> rule = rules.Rule(name);
            DELIVERYTEXT_FAULT fault;
            // The line holds the value as written; a line break the writer
            // left out is seen in the value as stored.
            CString kept;
            if (stored != plan->photoBreaks.end()) {
                auto v = stored->second.find(name);
                if (v != stored->second.end()) kept = v->second;
            }
            if (OneLineBreak(name, kept, fault))
                lines.Add(DeliveryFindingLine("写真『" + photo + "』", name, fault, kept, rule.first));
            else if (!ChkDeliveryText(value, rule.first, rule.second, &fault))
                lines.Add(DeliveryFindingLine("写真『" + photo + "』", name, fault, value, rule.first));
        }
    }
    // The other texts: what a Shift_JIS reader cannot read is named by its
    // file and element. The photo blocks of PHOTO.XML were looked at above.
    const int std = (int)criterion;
    for (int k = 0; k < pe::kMaxKinds; ++k) {
        CString text = Text(xmlText[k]);
        if (text.IsEmpty()) continue;
        // Slot 8 holds the index beside PHOTO_JH (standard 4) or the
        // technical file (standard 3) where those standards have no kind 8.
        CString file = k < pe::KindCount(std) ? CString(pe::Row(std, k).xml) : CString();
        if (std == 4 && k == 0) file = "PHOTO_JH";
        if (k == 8 && (std == 3 || std == 4)) file = std == 3 ? "AQUOR_K" : "INDEX_C";
        if (file.IsEmpty()) file = "XML";
        bool inPhoto = false;
        const auto* p = reinterpret_cast<const unsigned char*>((LPCTSTR)text);
        for (int i = 0, n = text.GetLength(); i < n;) {
            if (k == pe::kKindPhoto && p[i] == '<') {
                if (StartsAt(text, i, "<写真情報>"))
                    inPhoto = true;
                else if (StartsAt(text, i, "</写真情報>"))
                    inPhoto = false;
            }
            bool dbcs = win::IsLeadByte(p[i]);
            unsigned code = dbcs && i + 1 < n ? p[i] * 256u + p[i + 1] : p[i];
            int len = dbcs && i + 1 < n ? 2 : 1;
            if (!inPhoto && !IsDeliveryChar(code) && !(code == '\t' && IsLayout(p, i, n))) {
                DELIVERYTEXT_FAULT fault = {};
                fault.nKind = 1;
                fault.nCode = code;
                fault.nOffset = i;
                memcpy(fault.szChar, p + i, len);
                lines.Add(DeliveryFindingLine(file + ".XML", ElementAt(text, i), fault));
                // One finding per element is enough to find it.
                int next = text.Find('<', i);
                if (next < 0) break;
                i = next;
                continue;
            }
            i += len;
        }
    }
    return lines.GetSize() == 0 ? 1 : 0;
}
