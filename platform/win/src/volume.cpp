// Drives and volumes: types, labels, serial numbers and free space.
#include "internal.h"
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool DriveOfRoot(LPCSTR root, win::DriveEntry& out, bool& isRootOnly) {
  isRootOnly = true;
  char letter = 0;
  if (!root) {
    char cur[4096];
    if (!GetCurrentDirectory(sizeof cur, cur)) return false;
    letter = cur[0];
  } else if (isalpha((unsigned char)root[0]) && root[1] == ':') {
    letter = (char)toupper((unsigned char)root[0]);
    const char* rest = root + 2;
    if (*rest == '\\' || *rest == '/') ++rest;
    isRootOnly = *rest == '\0';
  } else {
    return false;
  }
  for (const auto& d : win::DriveTable())
    if (d.letter == letter) {
      out = d;
      return true;
    }
  return false;
}

// The bytes the files and folders under a folder take, in clusters of the
// given size: what a drive whose capacity the drive table gives has used.
unsigned long long UsedBytes(const std::string& folder, unsigned long long cluster) {
  unsigned long long used = 0;
  DIR* d = opendir(folder.c_str());
  if (!d) return 0;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string path = folder + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) used += cluster + UsedBytes(path, cluster);
    else used += ((unsigned long long)st.st_size + cluster - 1) / cluster * cluster;
  }
  closedir(d);
  return used;
}

// A drive of a limited capacity ("X.size=" in the drive table) that holds
// the path: its total and free bytes, counted in 2048-byte clusters.
const unsigned long long kLimitedCluster = 2048;
bool LimitedDrive(LPCSTR path, unsigned long long& total, unsigned long long& free) {
  if (!path || !isalpha((unsigned char)path[0]) || path[1] != ':') return false;
  if (!win::detail::DriveSizeLimit(path[0], total)) return false;
  win::DriveEntry d;
  bool rootOnly = false;
  char root[4] = {path[0], ':', '\\', 0};
  if (!DriveOfRoot(root, d, rootOnly)) return false;
  unsigned long long used = UsedBytes(d.root, kLimitedCluster);
  free = used < total ? total - used : 0;
  return true;
}

// The file-system's label and UUID from /dev/disk/by-label and /dev/disk/by-uuid.
std::string DiskLink(const char* folder, const std::string& device) {
  if (device.empty() || device[0] != '/') return std::string();
  char real[PATH_MAX];
  if (!realpath(device.c_str(), real)) return std::string();
  DIR* d = opendir(folder);
  if (!d) return std::string();
  std::string found;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string link = std::string(folder) + "/" + e->d_name;
    char target[PATH_MAX];
    if (realpath(link.c_str(), target) && strcmp(target, real) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  // udev escapes characters as \xHH.
  std::string out;
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i] == '\\' && i + 3 < found.size() + 0 && found[i + 1] == 'x') {
      out += (char)strtol(found.substr(i + 2, 2).c_str(), nullptr, 16);
      i += 3;
    } else {
      out += found[i];
    }
  }
  return out;
}

DWORD SerialFromUuid(const std::string& uuid) {
  // FAT/NTFS style "1234-ABCD" is the serial itself; otherwise the first 8 hex digits.
  std::string hex;
  for (char c : uuid)
    if (isxdigit((unsigned char)c)) hex += c;
  if (hex.size() < 8) return 0;
  if (uuid.size() == 9 && uuid[4] == '-') return (DWORD)strtoul(hex.c_str(), nullptr, 16);
  if (hex.size() == 16) return (DWORD)strtoul(hex.substr(8, 8).c_str(), nullptr, 16);  // NTFS: low 32 bits
  return (DWORD)strtoul(hex.substr(0, 8).c_str(), nullptr, 16);
}

DWORD Fnv(const std::string& s) {
  DWORD h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string FsName(const std::string& t) {
  if (t == "vfat") return "FAT32";
  if (t == "msdos" || t == "fat") return "FAT";
  if (t == "exfat") return "exFAT";
  if (t == "ntfs" || t == "ntfs3" || t == "fuseblk") return "NTFS";
  if (t == "iso9660") return "CDFS";
  if (t == "udf") return "UDF";
  if (t == "nfs" || t == "nfs4") return "NFS";
  if (t == "cifs" || t == "smb3" || t == "smbfs") return "CIFS";
  std::string u = t;
  for (char& c : u) c = (char)toupper((unsigned char)c);
  return u.empty() ? "UNKNOWN" : u;
}

bool CopyName(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf) return true;
  if (s.size() + 1 > size) return false;
  memcpy(buf, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

namespace win {
namespace detail {
DWORD VolumeSerialOfPath(const std::string& path) {
  struct stat st;
  struct statfs sf;
  if (stat(path.c_str(), &st) != 0 || statfs(path.c_str(), &sf) != 0) return 0;
  std::string device = MountSourceOfDevice((unsigned long long)st.st_dev);
  std::string uuid = DiskLink("/dev/disk/by-uuid", device);
  DWORD s = uuid.empty() ? 0 : SerialFromUuid(uuid);
  if (!s) {
    uint32_t v[2];
    memcpy(v, &sf.f_fsid, sizeof v);
    s = v[0] ^ v[1];
  }
  if (!s) s = Fnv(device + "|" + std::to_string((unsigned long long)st.st_dev));
  return s;
}
}  // namespace detail
}  // namespace win

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  for (const auto& d : win::DriveTable()) {
    struct stat st;
    if (stat(d.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) mask |= 1u << (d.letter - 'A');
  }
  return mask;
}

DWORD GetLogicalDriveStrings(DWORD size, LPSTR buf) {
  std::string all;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) {
      all += (char)('A' + i);
      all += ":\\";
      all += '\0';
    }
  if (all.size() + 1 > size || !buf) return (DWORD)all.size() + 1;
  memcpy(buf, all.data(), all.size());
  buf[all.size()] = '\0';
  return (DWORD)all.size();
}

UINT GetDriveType(LPCSTR root) {
  win::DriveEntry d;
  bool rootOnly;
  if (root && root[0] == '\\' && root[1] == '\\') {
    std::string p;
    return win::ToLinuxPath(root, p) ? DRIVE_REMOTE : DRIVE_NO_ROOT_DIR;
  }
  if (!DriveOfRoot(root, d, rootOnly)) return DRIVE_NO_ROOT_DIR;
  struct stat st;
  if (!rootOnly) {
    std::string p;
    if (!win::ToLinuxPath(root, p) || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
  }
  if (stat(d.root.c_str(), &st) != 0) return d.driveType == DRIVE_CDROM ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR;
  return d.driveType;
}

BOOL GetVolumeInformation(LPCSTR root, LPSTR label, DWORD labelSize, LPDWORD serial, LPDWORD maxComponent,
                          LPDWORD fsFlags, LPSTR fsName, DWORD fsNameSize) {
  std::string path;
  std::string device, fsType;
  bool fixedSerial = false;
  DWORD tableSerial = 0;
  if (root && root[0] == '\\' && root[1] == '\\') {
    if (!win::ToLinuxPath(root, path)) return FALSE;
  } else {
    if (root && !(isalpha((unsigned char)root[0]) && root[1] == ':' && (root[2] == '\\' || root[2] == '/'))) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    win::DriveEntry d;
    bool rootOnly;
    if (!DriveOfRoot(root, d, rootOnly)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    if (!rootOnly) {
      SetLastError(ERROR_DIR_NOT_ROOT);
      return FALSE;
    }
    path = d.root;
    device = d.device;
    fsType = d.fsType;
    fixedSerial = d.hasSerial;
    tableSerial = d.serial;
  }
  struct statfs sf;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || statfs(path.c_str(), &sf) != 0) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  std::string lab;
  if (!device.empty()) lab = DiskLink("/dev/disk/by-label", device);
  if (!CopyName(win::FromUtf8(lab), label, labelSize) || !CopyName(FsName(fsType), fsName, fsNameSize)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (serial) *serial = fixedSerial ? tableSerial : win::detail::VolumeSerialOfPath(path);
  if (maxComponent) *maxComponent = sf.f_namelen ? (DWORD)sf.f_namelen : 255;
  if (fsFlags) {
    DWORD f = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    struct statvfs sv;
    if (statvfs(path.c_str(), &sv) == 0 && (sv.f_flag & ST_RDONLY)) f |= FILE_READ_ONLY_VOLUME;
    if (fsType != "vfat" && fsType != "msdos" && fsType != "exfat" && fsType != "iso9660") f |= FILE_PERSISTENT_ACLS;
    *fsFlags = f;
  }
  return TRUE;
}

BOOL SetVolumeLabel(LPCSTR, LPCSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

BOOL GetDiskFreeSpaceEx(LPCSTR dir, PULARGE_INTEGER avail, PULARGE_INTEGER total, PULARGE_INTEGER totalFree) {
  std::string path;
  if (!dir) {
    path = ".";
  } else if (!win::ToLinuxPath(dir, path)) {
    return FALSE;
  }
  struct statvfs sv;
  if (statvfs(path.c_str(), &sv) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
    return FALSE;
  }
  unsigned long long limit = 0, left = 0;
  if (LimitedDrive(dir, limit, left)) {
    if (avail) avail->QuadPart = left;
    if (total) total->QuadPart = limit;
    if (totalFree) totalFree->QuadPart = left;
    return TRUE;
  }
  ULONGLONG unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  if (avail) avail->QuadPart = (ULONGLONG)sv.f_bavail * unit;
  if (total) total->QuadPart = (ULONGLONG)sv.f_blocks * unit;
  if (totalFree) totalFree->QuadPart = (ULONGLONG)sv.f_bfree * unit;
  return TRUE;
}

BOOL GetDiskFreeSpace(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                      LPDWORD totalClusters) {
  std::string path;
  if (!root) {
    path = ".";
  } else if (!win::ToLinuxPath(root, path)) {
    return FALSE;
  }
  struct statvfs sv;
  if (statvfs(path.c_str(), &sv) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
    return FALSE;
  }
  unsigned long long limit = 0, left = 0;
  if (LimitedDrive(root, limit, left)) {
    if (sectorsPerCluster) *sectorsPerCluster = (DWORD)(kLimitedCluster / 512);
    if (bytesPerSector) *bytesPerSector = 512;
    if (freeClusters) *freeClusters = (DWORD)std::min<unsigned long long>(left / kLimitedCluster, 0xFFFFFFFFULL);
    if (totalClusters) *totalClusters = (DWORD)std::min<unsigned long long>(limit / kLimitedCluster, 0xFFFFFFFFULL);
    return TRUE;
  }
  ULONGLONG unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  DWORD bps = 512;
  DWORD spc = (DWORD)(unit >= bps ? unit / bps : 1);
  ULONGLONG cluster = (ULONGLONG)spc * bps;
  auto clamp = [](ULONGLONG v) { return v > 0xFFFFFFFFULL ? (DWORD)0xFFFFFFFF : (DWORD)v; };
  if (sectorsPerCluster) *sectorsPerCluster = spc;
  if (bytesPerSector) *bytesPerSector = bps;
  if (freeClusters) *freeClusters = clamp((ULONGLONG)sv.f_bavail * unit / cluster);
  if (totalClusters) *totalClusters = clamp((ULONGLONG)sv.f_blocks * unit / cluster);
  return TRUE;
}
