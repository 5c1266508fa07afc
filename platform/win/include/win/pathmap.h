// Mapping between Windows-style paths (code page 932, drive letters, "\")
// and Linux paths (UTF-8).
//
// The drive table
//   "C:" is the root file system "/". Every other mounted file system that is
//   removable media (under /media or /run/media), a network mount (nfs, cifs,
//   smb3, sshfs...), a CD/DVD (iso9660, udf) or mounted under /mnt gets the
//   next free letter from "D:" on, in mount order (/proc/self/mountinfo).
//   The table can be changed:
//     - environment variable NX_DRIVES="D=/srv/photos;E=/media/cd;auto=0"
//       (";"-separated; "X=" with an empty path removes a letter; "auto=0"
//       turns off the automatic letters from the mount table; "X.type=" with
//       removable, fixed, cdrom, remote or ramdisk sets a letter's drive type
//       in place of the one the mount table gives, and "X.serial=1A2B3C4D"
//       its volume serial number, as a folder that stands in for a removable
//       disk or a CD-ROM needs), or
//     - the file named by NX_DRIVES_FILE, else $XDG_CONFIG_HOME/nxsuite/drives.conf
//       (default ~/.config/nxsuite/drives.conf), one "X=/linux/path" or
//       "auto=0" per line, "#" starts a comment.
//   Explicit entries win over automatic ones; the environment wins over the
//   file. The table is read once; win::ReloadDriveTable() reads it again.
//   Drive types come from the mount table: iso9660/udf are CD-ROM drives,
//   nfs/cifs/smb3/sshfs remote drives, tmpfs/ramfs RAM disks, mounts under
//   /media or /run/media and devices whose /sys/dev/block/<dev>/removable is 1
//   removable drives, everything else fixed. NX_MOUNTINFO may name a file to
//   read in place of /proc/self/mountinfo.
//
// UNC paths
//   "\\server\share\rest" maps through the hook installed with
//   win::SetUncResolver (the network layer installs one). Without a hook the
//   network layer's map file, $XDG_CONFIG_HOME/nxsuite/net/unc.ini, is read
//   directly: lines "\\server\share=/linux/path" (names compared without regard
//   to case). A UNC path that maps nowhere fails with ERROR_BAD_NETPATH.
#pragma once
#include "win/types.h"
#include <functional>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace win {

struct DriveEntry {
  char letter;            // 'C'
  std::string root;       // Linux mount point / folder (UTF-8), no trailing "/" except "/"
  std::string fsType;     // from the mount table ("ext4", "vfat", "iso9660", "nfs4", ...); empty when unknown
  std::string device;     // mount source ("/dev/sdb1", "server:/export", ...)
  UINT driveType;         // DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_REMOTE, DRIVE_RAMDISK
  bool hasSerial = false; // the volume serial number is set by the table ("X.serial=")
  DWORD serial = 0;
};

// The current drive table, sorted by letter.
std::vector<DriveEntry> DriveTable();
void ReloadDriveTable();

// Windows-style path -> Linux path (UTF-8). Separators are converted,
// drive letters and UNC paths mapped, existing components matched without
// regard to case (non-existing trailing components are kept as given).
// Returns false with the thread's last error set (ERROR_INVALID_DRIVE /
// ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH, ERROR_INVALID_NAME) when the path
// cannot be mapped.
bool ToLinuxPath(const char* winPath, std::string& linuxPath);
std::string ToLinuxPath(const char* winPath);  // "" on failure

// Linux path (UTF-8, absolute or relative) -> Windows-style path (code page
// 932) "X:\dir\name" through the drive table (the longest matching root).
std::string ToWindowsPath(const std::string& linuxPath);

// A path of the suite as a person reads it on this system (code page 932):
// the file system's own path ("/home/user/..."), drive letters, UNC shares
// and "\\" separators mapped through the drive table. A path that cannot be
// mapped keeps its names, with "/" separators (a trail byte 0x5C is no
// separator). "" for null or "".
std::string DisplayPath(const char* winPath);

// Case-insensitive lookup: maps a Windows-style (or Linux) path to the
// existing Linux path whose names match without regard to case (ASCII and
// full-width letters). Returns false when some component does not exist;
// linuxPath then holds the mapping of the existing part followed by the rest
// as given.
bool ResolvePath(const char* winPath, std::string& linuxPath);

// The same lookup for one name (code page 932, no separator) known not to
// exist as written in a folder that exists as written (a Linux path): the
// entry it stands for, as ResolvePath would find it, without looking at the
// whole path again. folderStat: the folder's stat(2), when the caller has it.
bool ResolveNameIn(const std::string& folder, const char* name, std::string& linuxPath,
                   const struct stat* folderStat = nullptr);

// Whether a folder (a Linux path) surely holds no entry of a name (UTF-8, no
// separator) in any case, from the folder's kept listing, without a lookup
// of the name itself: a folder being filled with new names answers each
// from memory. False when that cannot be told so (an entry of the name is
// there, the folder cannot be read, or the name might stand for a short
// alias or, ending in a dot, for the name without it): look at the name
// then.
bool NameSurelyFree(const std::string& folder, const std::string& utf8Name);

// A name (UTF-8) in the form in which that lookup compares names: two names
// that give the same folded form are one name to the suite.
std::u16string FoldName(const std::string& utf8);

// Drive letter for a Windows-style path ("d:\x" -> 'D'); 0 when it has none.
char DriveLetterOf(const char* winPath);

// UNC hook: maps "\\server\share" (code page 932, as given) to a Linux folder
// (UTF-8). Return false when the share is unknown. Pass nullptr to restore
// the default map-file lookup.
using UncResolver = std::function<bool(const std::string& server, const std::string& share, std::string& linuxRoot)>;
void SetUncResolver(UncResolver resolver);

// The folder of the running executable (Linux path, UTF-8); SUITE_BIN_DIR
// when that variable is set.
std::string ProgramFolder();

}  // namespace win
