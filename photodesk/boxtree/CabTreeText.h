// A tree of photo boxes written as one line of text: quoted names (a
// backslash takes the next character literally), "(" ... ")" around the
// children of a name and "," between siblings, e.g. "A"("B","C"),"D".
#pragma once
#include <afx.h>

#include <vector>

class CCabinet;

enum { CTT_END = 0, CTT_NAME = 1, CTT_OPEN = 2, CTT_CLOSE = 3, CTT_COMMA = 4, CTT_ERROR = -1 };

// Reads the next token from text (which keeps the rest).
int GetCabTreeToken(CString& token, CString& text);
// A name in quotes, with "\" before every single-byte quote and backslash.
CString QuoteCabName(const CString& name);

struct CabTreeNode {
    CString name;
    std::vector<CabTreeNode> children;
};
CString WriteCabTree(const std::vector<CabTreeNode>& list);
// Reads a whole text; what was read before an error stays in out. True
// when the whole text followed the grammar.
bool ReadCabTree(const CString& text, std::vector<CabTreeNode>& out);

// Applies a text under a box: existing children of the same name are used,
// missing ones are created. created receives the new boxes in order.
// True when the whole text was applied.
bool AddCabTreeLevel(CCabinet* parent, CString& text, std::vector<CCabinet*>* created);
