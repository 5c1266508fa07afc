// Helpers shared by the fuzz harnesses. Each harness defines
// LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize where it needs set-up) and
// feeds one input to the readers of one kind of outside file. Readers must
// survive any input: a crash, a sanitizer report, a hang or a runaway
// allocation is a finding. Whether the input was accepted does not matter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A private folder for this process's scratch files (under TMPDIR), removed
// at exit.
const std::string& ScratchDir();

// Writes the input to a file of the scratch folder and returns its path.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& name);

// Writes a text file into the scratch folder (fixtures the readers may look
// for beside their input).
void WriteScratchFile(const std::string& name, const std::string& text);

// A secret file beside the inputs ("secret.txt" in the scratch folder), for
// readers that must never bring a local file into what they read.
void PlantSecret();
// True when the text holds the secret. The secret is looked for by hashes of
// windows, so that the engine cannot learn it from the comparison and write
// it into an input.
bool HoldsSecret(const char* text, size_t size);

// Stops the process unless every entry below the folder is a folder or a
// regular file of at most maxSize bytes without the secret: for readers
// that copy files named by their input into a folder.
void CheckCopiedFiles(const std::string& dir, size_t maxSize);

// Stops the process with a message: for harness checks that find a fault the
// sanitizers cannot see (a reader that took in a file it must never read).
[[noreturn]] void Fail(const char* what);

// A file or folder of the source tree (test data the readers look up), by
// its path inside the tree: SUITE_SOURCE_DIR of the environment names the
// tree. Without it the harness stops.
std::string SourcePath(const std::string& relative);

}  // namespace fuzz
