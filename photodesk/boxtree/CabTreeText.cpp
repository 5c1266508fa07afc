#include "CabTreeText.h"

#include <Records.h>

#include "MainOption.h"

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void SkipBlanks(CString& text)
{
    int i = 0;
    while (i < text.GetLength() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) i++;
    if (i) text = text.Mid(i);
}

}  // namespace

int GetCabTreeToken(CString& token, CString& text)
{
    token.Empty();
    SkipBlanks(text);
    if (text.IsEmpty()) return CTT_END;
    unsigned char c = (unsigned char)text[0];
    switch (c) {
    case '(': token = "("; text = text.Mid(1); return CTT_OPEN;
    case ')': token = ")"; text = text.Mid(1); return CTT_CLOSE;
    case ',': token = ","; text = text.Mid(1); return CTT_COMMA;
    case '"': break;
    default: token = CString((char)c); text = text.Mid(1); return CTT_ERROR;
    }
    int n = text.GetLength();
    int i = 1;
    while (i < n) {
        unsigned char b = (unsigned char)text[i];
        if (IsLead(b) && i + 1 < n) {
            token += text[i];
            token += text[i + 1];
            i += 2;
        } else if (b == '\\' && i + 1 < n) {
            unsigned char next = (unsigned char)text[i + 1];
            if (IsLead(next) && i + 2 < n) {
                token += text[i + 1];
                token += text[i + 2];
                i += 3;
            } else {
                token += (char)next;
                i += 2;
            }
        } else if (b == '"') {
            text = text.Mid(i + 1);
            return CTT_NAME;
        } else {
            token += (char)b;
            i++;
        }
    }
    // No closing quote.
    text.Empty();
    return CTT_ERROR;
}

CString QuoteCabName(const CString& name)
{
    CString out = "\"";
    int n = name.GetLength();
    for (int i = 0; i < n; i++) {
        unsigned char b = (unsigned char)name[i];
        if (IsLead(b) && i + 1 < n) {
            out += name[i];
            out += name[i + 1];
            i++;
            continue;
        }
        if (b == '\\' || b == '"') out += '\\';
        out += (char)b;
    }
    return out + "\"";
}

CString WriteCabTree(const std::vector<CabTreeNode>& list)
{
    CString out;
    for (size_t i = 0; i < list.size(); i++) {
        if (i) out += ",";
        out += QuoteCabName(list[i].name);
        if (!list[i].children.empty()) out += "(" + WriteCabTree(list[i].children) + ")";
    }
    return out;
}

namespace {

// One level: returns 1 at ")" , 0 at the end of the text, -1 on an error.
int ReadLevel(CString& text, std::vector<CabTreeNode>& out)
{
    CabTreeNode* current = nullptr;
    CString token;
    for (;;) {
        int t = GetCabTreeToken(token, text);
        switch (t) {
        case CTT_END: return 0;
        case CTT_NAME:
            out.push_back(CabTreeNode{token, {}});
            current = &out.back();
            break;
        case CTT_OPEN: {
            if (!current) return -1;
            int r = ReadLevel(text, current->children);
            if (r != 1) return -1;
            break;
        }
        case CTT_CLOSE: return 1;
        case CTT_COMMA: current = nullptr; break;
        default: return -1;
        }
    }
}

}  // namespace

bool ReadCabTree(const CString& text, std::vector<CabTreeNode>& out)
{
    CString rest = text;
    out.clear();
    // A ")" at the top level ends the text early: the rest is not read.
    return ReadLevel(rest, out) >= 0;
}

namespace {

CCabinet* FindOrCreateChildCab(CCabinet* parent, const CString& name, std::vector<CCabinet*>* created)
{
    // Names compare byte for byte.
    for (int i = 0; i < parent->CountCab(); i++)
        if (strcmp(parent->NameCab(i), name) == 0 && parent->ItemCab(i)) return parent->ItemCab(i);
    // The option decides whether the new box's name also fills the work
    // type column of its level, as for a box made by hand.
    CCabinet* box = parent->CreateCab(name, MainOption.m_bEditCab ? FILE_EDITCAB : 0);
    if (box && created) created->push_back(box);
    return box;
}

// As ReadLevel, creating the boxes: 1 at ")", 0 at the end, -1 on an error.
int ApplyLevel(CCabinet* parent, CString& text, std::vector<CCabinet*>* created)
{
    CCabinet* current = nullptr;
    CString token;
    for (;;) {
        switch (GetCabTreeToken(token, text)) {
        case CTT_END: return 0;
        case CTT_NAME:
            current = FindOrCreateChildCab(parent, token, created);
            if (!current) return -1;
            break;
        case CTT_OPEN:
            if (!current || ApplyLevel(current, text, created) != 1) return -1;
            break;
        case CTT_CLOSE: return 1;
        case CTT_COMMA: current = nullptr; break;
        default: return -1;
        }
    }
}

}  // namespace

bool AddCabTreeLevel(CCabinet* parent, CString& text, std::vector<CCabinet*>* created)
{
    return parent && ApplyLevel(parent, text, created) >= 0;
}
