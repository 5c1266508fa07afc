// Names of template files: saving a card under a name the user typed and
// renaming a template, with the checks of both (empty, characters a file
// name cannot hold, lengths, duplicates).
#pragma once
#include <afxwin.h>

#include "AlbumHelpers.h"

class CPageListObject;

extern const char* const kMsgTemplateNameEmpty;      // "テンプレート名を入力してください。"
extern const char* const kMsgTemplateNameInvalid;    // "テンプレート名に使用できない文字が含まれています。"
extern const char* const kMsgTemplateNameLong;       // "テンプレート名が長すぎます。"
extern const char* const kMsgTemplateNameDuplicate;  // "テンプレート名が重複しています。"
extern const char* const kMsgTemplateOverwrite;      // "すでに同名のテンプレートが存在しています。\n上書きしますか？"


// Saves the card of a page under a name into the template folder of the
// page's layout. FALSE keeps the save dialog open: a refused name, an
// existing template the user does not overwrite, or a write that failed
// (each told by a message).
BOOL SaveCardAsTemplate(const CPageListObject& pages, int page, int card, const char* name);

// The checks of a new name for the template at oldPath: the new path, or
// FALSE after a message. A name that differs only in letter case is refused
// without a message (*pSame set).
BOOL CheckTemplateRename(const char* oldPath, const char* name, CString* pNewPath, BOOL* pSame = nullptr);
// Checks and renames the file; FALSE after a message, or silently when the
// name is the same.
BOOL RenameTemplate(const char* oldPath, const char* name, CString* pNewPath);
