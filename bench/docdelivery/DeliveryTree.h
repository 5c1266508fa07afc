// The construction the delivery benchmark works on, and the parts that
// time one delivery step each.
#pragma once

#include <afx.h>

#include <string>

class CNodeOb;

namespace dlvbench {

// Items of the tree and files of the construction folder, as the data
// tree benchmark has them.
struct Setup {
  std::string folder;      // work folder (Linux path)
  std::string dataFolder;  // the data folder; the files lie in documents/Dlv00001/files
  int items = 20000;
  int files = 1000;
};

// Writes `files` files of about 200 KB and the tree file "Dlv00001.dlv" of
// `items` items in the delivery layout of the newer standards: drawings,
// meeting records (the first `files` of them holding one file each), plans,
// completed drawings and other documents in sub-folders. Returns its path.
std::string Generate(const Setup& s);

// A suite path of a Linux path.
CString Suite(const std::string& linuxPath);

// Prints one comparison line.
void Ratio(const char* what, double ours, const char* reference, double theirs, double goal);

// Each part prints its lines; false when it could not run.
bool RunNamingAndXml(const Setup& s, const std::string& treeFile);
bool RunDataExport(const Setup& s, const std::string& treeFile);

}  // namespace dlvbench
