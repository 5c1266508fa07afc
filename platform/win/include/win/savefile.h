// Saving a file by writing a new copy beside it and renaming it over the old
// one, so that a crash or a kill leaves either the old or the new file whole.
//
//   win::SaveFile save(path);            // Windows-style path (or kLinuxPath)
//   if (!save.Begin()) return FALSE;     // temporary file created and locked
//   ... write save.TempPath() (or save.TempLinuxPath()) and close it ...
//   if (!save.Commit()) return FALSE;    // replaces the file
//
// Begin removes the temporaries that a killed save of the same file left
// behind (none that another process still holds). The temporary is a hidden
// sibling ".<name>~XXXXXX.tmp" that the saving process holds locked until
// Commit or Abandon. Commit gives it the replaced file's permission bits,
// group (and owner where allowed) and access ACL; a new file keeps what the
// folder gives a new file (the umask or the folder's default ACL). The file
// and the folder are synced before and after the rename. A SaveFile that is
// destroyed without Commit removes its temporary.
#pragma once
#include "win/types.h"
#include <string>

namespace win {

class SaveFile {
 public:
  enum PathKind { kWindowsPath, kLinuxPath };
  explicit SaveFile(const char* path, PathKind kind = kWindowsPath);
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Creates the temporary. False with the last error set when the folder
  // cannot be written or the path does not map.
  bool Begin();
  // The temporary as a Windows-style path (for CFile and CreateFile) and as a
  // Linux path.
  const char* TempPath() const { return tempWin_.c_str(); }
  const std::string& TempLinuxPath() const { return tempLinux_; }
  const std::string& TargetLinuxPath() const { return target_; }
  // Replaces the file with the temporary. False with the last error set (the
  // temporary is removed and the old file stays).
  bool Commit();
  // Removes the temporary.
  void Abandon();

 private:
  std::string target_;    // Linux path of the file
  std::string tempLinux_;
  std::string tempWin_;
  int lockFd_ = -1;
  bool mapped_ = false;
};

// Removes the temporaries of interrupted saves of the file (Linux path) that
// no process holds; returns how many were removed.
int RemoveStaleSaveTemporaries(const std::string& linuxPath);

// Syncs a folder's entries (Linux path); false when it cannot be opened.
bool SyncFolder(const std::string& linuxFolder);

// Writes a file that keeps a secret (Linux path): made private from its first
// byte (0600, or 0640 to the group when one is given and can be set), synced,
// and renamed over the old file. False when any step fails; the old file then
// stays as it was.
bool WritePrivateFile(const std::string& linuxPath, const std::string& text, const unsigned* group = nullptr);

}  // namespace win
