// Writing a delivery from a module's output jobs as the photo delivery
// library does, and checking what an import stored against it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ModuleKit.h"

class CNodeOb;

namespace kittest {

// Writes the kind's XML and its DTD to the two paths.
void WriteKindXmlAndDtd(modkit::ModuleJobs& j, const char* kind, const std::string& xmlPath,
                        const std::string& dtdPath);
// Copies the kind's files into the folder under their delivered names and
// records each delivered file with the bytes of its source: by its file
// name, or by keyFolder + "/" + its delivered name when keyFolder is given.
void CopyKindFiles(modkit::ModuleJobs& j, const char* kind, const std::string& folder,
                   std::map<std::string, std::string>& files, const char* keyFolder = nullptr);
// Every stored file below the tree (file_path, relative to the data folder)
// is a delivered one, byte for byte, and every delivered file was stored.
void ExpectStoredAsDelivered(CNodeOb* pTree, const std::string& dataFolder,
                             const std::map<std::string, std::string>& files);
// Runs the module's input job over the delivered folder into construction
// nConNum, as the photo delivery library does, and gives its result and the
// texts of the message boxes it showed (each answered OK).
int ImportWithMessages(const modkit::ModuleDesc& desc, long nConNum, const std::string& folder,
                       std::vector<std::string>* pShown);

}  // namespace kittest
