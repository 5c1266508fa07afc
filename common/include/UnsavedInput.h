// What the user typed and the program has not stored yet, gathered when the
// program must end without storing it (its database link is lost): kept in
// a text file of the user's documents folder and named in the message that
// ends the program, so that nothing typed goes without a word.
#pragma once
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

namespace unsaved {

struct Entry {
  CString where;  // the window and the item, as the user knows them
  CString text;   // what was typed (code page 932)
};

using Provider = std::function<void(std::vector<Entry>&)>;

// A window whose typed input is not plain edit controls (a grid of fields,
// say) tells what it holds itself; edit controls inside it are left to it.
void Register(HWND covers, Provider provider);
void Unregister(HWND covers);

// Every window's unsaved input: the registered windows' own account, then
// each edit control or editable combo box of this program's windows that
// holds typed text.
std::vector<Entry> Collect();

// Writes the entries to a new file of the user's documents folder (UTF-8);
// the file's path as a person reads it, "" when it could not be written.
// `folder` (a file-system path) replaces the documents folder when given.
CString Keep(const std::vector<Entry>& entries, const std::string& folder = std::string());

// The part of a message that tells the user about the entries and the file
// ("" when nothing was typed).
CString Describe(const std::vector<Entry>& entries, const CString& file);

// The lost database link told once in this program: `first` followed by
// what was typed and not stored, kept in a file (Collect, Keep, Describe).
// FALSE when it was told before.
BOOL TellLostLink(const CString& first, CWnd* owner = nullptr);

}  // namespace unsaved
