// Exif tags of a photo file: orientation, the three date fields and the Exif
// version.
// Stand-in for the camera maker's toolkit, built on Exiv2. Paths are suite
// paths (code page 932, "\" or "/").
#pragma once

class FSExifToolKit {
public:
  // Orientation tag (274) of the primary image; TRUE when it was read.
  static int FSGetOrientation(const char* path, int* orientation);
  // DateTimeOriginal (DateTime, DateTimeDigitized) as stored ("YYYY:MM:DD HH:MM:SS", 19 characters) into a
  // buffer of at least 20 bytes; TRUE when it was read.
  static int FSGetDateTimeOriginal(const char* path, char* text);
  static int FSGetDateTime(const char* path, char* text);
  static int FSGetDateTimeDigitized(const char* path, char* text);
  // Write one date field ("YYYY:MM:DD HH:MM:SS", at most 19 characters are
  // taken), adding it when the file has none; TRUE when the file was
  // rewritten. The file's other tags stay as they are.
  static int FSSetDateTime(const char* path, const char* text);
  static int FSSetDateTimeOriginal(const char* path, const char* text);
  static int FSSetDateTimeDigitized(const char* path, const char* text);
  // ExifVersion as its four characters ("0220") into a buffer of at least 5
  // bytes; TRUE when it was read.
  static int FSGetExifVersion(const char* path, char* text);
};
