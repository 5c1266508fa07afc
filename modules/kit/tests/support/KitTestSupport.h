// Small helpers the module families' tests share: files as bytes, the two
// path forms, and building and reading data trees.
#pragma once

#include <afx.h>

#include <functional>
#include <string>
#include <vector>

class CNodeOb;

namespace kittest {

std::string ReadBytes(const std::string& path);
// Writes the file, making its folders first.
void WriteBytes(const std::string& path, const std::string& bytes);

std::string Linux(const CString& s);
CString Win(const std::string& s);

// A new last child of p, holding text when there is some.
CNodeOb* Add(CNodeOb* p, const char* name, const char* text = nullptr);
CString AttOf(CNodeOb* p, const char* name);
// The text of p's child `name`.
CString TextOf(CNodeOb* p, const char* name);
// The text at a path below the node; the path may start with the node's
// own name.
CString TextAt(CNodeOb* p, const char* path);
// p's children named `name`, in order.
std::vector<CNodeOb*> Kids(CNodeOb* p, const char* name);
// The names of p's child elements, in order.
std::vector<std::string> ChildNames(CNodeOb* p);
// Removes below p every element with neither text nor child elements, so
// that two trees compare by what they hold.
void StripEmpty(CNodeOb* p);

// Calls fn with the Linux path of every stored file below the tree
// (file_path, relative to the data folder), in tree order.
void ForEachStoredFile(CNodeOb* pTree, const std::string& dataFolder, const std::function<void(const std::string&)>& fn);

// The tree as the data tree file holds it.
std::string TreeText(CNodeOb* pTree);
// The XML file at a Linux path as a tree, or null.
CNodeOb* Load(const std::string& path);

// Reading a file as an outside reader does, with xmllint: what it says of a
// file that is not well-formed XML ("" for a whole file), and the result of
// an XPath expression (UTF-8, as xmllint reads its arguments; the result
// trimmed, "" when it finds nothing or xmllint fails).
std::string XmlLintComplaint(const std::string& path);
std::string XmlLintXPath(const std::string& path, const std::string& xpath);

}  // namespace kittest
