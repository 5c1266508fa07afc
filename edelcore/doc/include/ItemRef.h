// The document's selection arrays (CDWordArray) carry item nodes. A DWORD
// cannot hold a pointer here, so an item travels as a 32-bit reference that
// stands for its node: the same node always gives the same reference, and 0
// stands for no node.
#pragma once

#include <afx.h>

class CNodeOb;

DWORD NodeToItemRef(CNodeOb* pNode);
// The node of a reference; null for 0 or a reference never handed out.
CNodeOb* ItemRefToNode(DWORD dwRef);
