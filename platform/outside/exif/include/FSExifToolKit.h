// Exif tag reading of a photo file: orientation, shooting date and Exif version.
// Stand-in for the camera maker's toolkit, built on Exiv2. Paths are suite
// paths (code page 932, "\" or "/").
#pragma once

class FSExifToolKit {
public:
  // Orientation tag (274) of the primary image; TRUE when it was read.
  static int FSGetOrientation(const char* path, int* orientation);
  // DateTimeOriginal as stored ("YYYY:MM:DD HH:MM:SS", 19 characters) into a
  // buffer of at least 20 bytes; TRUE when it was read.
  static int FSGetDateTimeOriginal(const char* path, char* text);
  // ExifVersion as its four characters ("0220") into a buffer of at least 5
  // bytes; TRUE when it was read.
  static int FSGetExifVersion(const char* path, char* text);
};
