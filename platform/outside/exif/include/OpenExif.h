// Reading and writing of the Exif APP1 segment of JPEG files, in files or in
// memory: the toolkit calls the image library's Exif carry-over makes.
// Stand-in built on Exiv2 and libjpeg. Paths are suite paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openexif {

// Every directory and tag entry of an Exif APP1 segment.
struct ExifTagList {
  struct Impl;
  std::shared_ptr<Impl> impl;
  bool empty() const;
};

// One application segment: marker (0xFFE0..0xFFEF) and payload.
struct ExifAppSeg {
  uint16_t marker = 0;
  std::vector<uint8_t> data;
  // The identifier at the start of the payload ("Exif", "JFIF", ...).
  std::string Identifier() const;
};
typedef std::vector<ExifAppSeg> ExifAppSegList;

struct ExifImageInfo {
  int width = 0, height = 0, numChannels = 3, precision = 8;
};
struct ExifImageDesc {
  int width = 0, height = 0, numChannels = 3;
  std::vector<uint8_t> pixels;  // rows top first, R G B
};
// Allocates the pixel buffer of a thumbnail description; 0 on success.
int exifAllocImageDesc(const ExifImageInfo& info, ExifImageDesc& desc);

enum { EXIF_OK = 0, EXIF_ERROR = 1, EXIF_NOT_FOUND = 2 };

class ExifImageFile {
public:
  ExifImageFile();
  ~ExifImageFile();
  // 0 when the file is a JPEG file with Exif data.
  static int isExifFile(const char* path);
  // Opens JPEG bytes ("r" or "r+") or a JPEG file ("r" or "r+"); 0 on success.
  int open(const uint8_t* bytes, size_t length, const char* mode);
  int open(const char* path, const char* mode);
  // Tags of the APP1 segment named "Exif".
  int getAllTags(uint16_t marker, const char* name, ExifTagList& tags);
  int setAllTags(uint16_t marker, const char* name, const ExifTagList& tags);
  int getAllAppSegs(ExifAppSegList& segs);
  // Orientation (tag 274) at location 0 (primary image) or 5 (thumbnail).
  int getGenericTag(uint16_t tag, int location, int& value);
  int setGenericTag(uint16_t tag, int location, int value);
  int setThumbnail(const ExifImageDesc& desc, bool encode);
  int insertAppSeg(const ExifAppSeg& seg);
  // Writes the result (to the file, or to memory) and closes; 0 on success.
  int close();
  size_t getmemfilesize() const;
  const std::vector<uint8_t>& membytes() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// The whole bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ExifIOReadAll(const char* path);

}  // namespace openexif
