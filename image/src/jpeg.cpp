// JPEG through libjpeg: coding over the library's streams, the file reader and
// writer over stdio, the progressive writer and the scaled decoder.
#include "imgcodec.h"
#include "imgdib.h"
#include "imgstream.h"

#include <csetjmp>

// libjpeg reports errors by longjmp. Every local read after a jump is either
// set before the setjmp and never changed, or declared volatile; GCC still
// warns about arguments held in registers.
#pragma GCC diagnostic ignored "-Wclobbered"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <new>
#include <vector>

// win/types.h already defines INT32; keep libjpeg from redefining it.
#define XMD_H
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {
struct JumpErr {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void JumpExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpErr*>(cinfo->err)->jump, 1); }

// Fatal errors print libjpeg's message to the standard error stream, then jump.
void PrintJumpExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  longjmp(reinterpret_cast<JumpErr*>(cinfo->err)->jump, 1);
}

// libjpeg fills in whatever a stream leaves out, so that a cut-off photo still
// shows; a header alone could thus make it decode gigabytes. Complete JPEG
// data takes at least a bit for every 8 x 8 block, far below this ratio, and a
// photo cut off anywhere in its data stays well within it: pictures claiming
// more pixels than this for every byte of their file are refused before
// anything is decoded.
const uint64_t kJpegPixelsPerByte = 4096;
bool PlausibleSize(const jpeg_decompress_struct& c, uint64_t fileBytes) {
  return (uint64_t)c.image_width * c.image_height <= fileBytes * kJpegPixelsPerByte;
}
// A picture whose output would pass the bound is refused for its size, its
// full size noted, whatever its data: even whole it would not be decoded.
// The output size must have been worked out (jpeg_calc_output_dimensions).
bool TooLargeOutput(const jpeg_decompress_struct& c) {
  if ((uint64_t)c.output_width * c.output_height <= kImgMaxPixels) return false;
  ImgNoteTooLarge(c.image_width, c.image_height);
  return true;
}
uint64_t FileBytes(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && st.st_size > 0 ? (uint64_t)st.st_size : 0;
}

// libjpeg reads and writes through stdio; the path goes to the file system in
// its native form.
FILE* OpenNative(LPCSTR path, const char* mode) { return ImgOpenStdio(path, mode); }
void RemoveNative(LPCSTR path) { DeleteFileA(path); }
}

// ---- decoder and encoder objects over streams ----
struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  JumpErr err;
};

struct JpegEncoder {
  jpeg_compress_struct cinfo;
  JumpErr err;
};

JpegDecoder* JpegDecoderOpen(CImgStream* s) {
  JpegDecoder* d = new (std::nothrow) JpegDecoder;
  if (!d) return nullptr;
  d->cinfo.err = jpeg_std_error(&d->err.pub);
  d->err.pub.error_exit = JumpExit;
  if (setjmp(d->err.jump)) {
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return nullptr;
  }
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.client_data = s;
  JpegStreamSource(&d->cinfo, s);
  jpeg_read_header(&d->cinfo, TRUE);
  jpeg_calc_output_dimensions(&d->cinfo);
  if (TooLargeOutput(d->cinfo)) ERREXIT(&d->cinfo, JERR_IMAGE_TOO_BIG);
  long size = StreamSize(s);
  if (!PlausibleSize(d->cinfo, size > 0 ? (uint64_t)size : 0)) ERREXIT(&d->cinfo, JERR_IMAGE_TOO_BIG);
  jpeg_start_decompress(&d->cinfo);
  return d;
}

int JpegDecoderWidth(JpegDecoder* d) { return (int)d->cinfo.output_width; }
int JpegDecoderHeight(JpegDecoder* d) { return (int)d->cinfo.output_height; }
static bool IsRgbOut(JpegDecoder* d) { return d->cinfo.out_color_space == JCS_RGB && !d->cinfo.quantize_colors; }
int JpegDecoderBitCount(JpegDecoder* d) { return IsRgbOut(d) ? 24 : 8; }
int JpegDecoderComponents(JpegDecoder* d) { return IsRgbOut(d) ? 3 : 1; }
int JpegDecoderNumColors(JpegDecoder* d) { return IsRgbOut(d) ? 0 : 256; }

int JpegDecoderReadRow(JpegDecoder* d, BYTE* row) {
  if (setjmp(d->err.jump)) return 1;
  JSAMPROW r = row;
  jpeg_read_scanlines(&d->cinfo, &r, 1);
  return 0;
}

void JpegDecoderClose(JpegDecoder* d) {
  if (!d) return;
  if (!setjmp(d->err.jump)) jpeg_finish_decompress(&d->cinfo);
  jpeg_destroy_decompress(&d->cinfo);
  delete d;
}

JpegEncoder* JpegEncoderOpen(CImgStream* s, int width, int height, int quality) {
  if (width <= 0 || height <= 0) return nullptr;
  JpegEncoder* e = new (std::nothrow) JpegEncoder;
  if (!e) return nullptr;
  e->cinfo.err = jpeg_std_error(&e->err.pub);
  e->err.pub.error_exit = JumpExit;
  if (setjmp(e->err.jump)) {
    jpeg_destroy_compress(&e->cinfo);
    delete e;
    return nullptr;
  }
  jpeg_create_compress(&e->cinfo);
  JpegStreamDest(&e->cinfo, s);
  e->cinfo.image_width = (JDIMENSION)width;
  e->cinfo.image_height = (JDIMENSION)height;
  e->cinfo.input_components = 3;
  e->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  jpeg_start_compress(&e->cinfo, TRUE);
  return e;
}

int JpegEncoderWriteRow(JpegEncoder* e, BYTE* row) {
  if (setjmp(e->err.jump)) return 1;
  JSAMPROW r = row;
  jpeg_write_scanlines(&e->cinfo, &r, 1);
  return 0;
}

void JpegEncoderClose(JpegEncoder* e) {
  if (!e) return;
  if (!setjmp(e->err.jump)) jpeg_finish_compress(&e->cinfo);
  jpeg_destroy_compress(&e->cinfo);
  delete e;
}

void SwapRedBlue24(BYTE* rows, DWORD rowBytes, DWORD rowCount) {
  DWORD groups = rowBytes / 3;
  for (DWORD y = 0; y < rowCount; ++y) {
    BYTE* p = rows + (size_t)y * rowBytes;
    for (DWORD i = 0; i < groups; ++i, p += 3) {
      BYTE t = p[0];
      p[0] = p[2];
      p[2] = t;
    }
  }
}

void* JpegStreamToDib(CImgStream* s) {
  JpegDecoder* d = JpegDecoderOpen(s);
  if (!d) return nullptr;
  int w = JpegDecoderWidth(d), h = JpegDecoderHeight(d), comps = JpegDecoderComponents(d);
  int colors = JpegDecoderNumColors(d);
  DWORD rowBytes = ((DWORD)w * comps + 3) / 4 * 4;
  uint64_t total = (uint64_t)rowBytes * h + colors * 4 + 40;
  void* dib = total < 0x7FFFFFFF ? DibAlloc((DWORD)total) : nullptr;
  if (!dib) {
    JpegDecoderClose(d);
    return nullptr;
  }
  BYTE* bits = (BYTE*)dib + 40 + colors * 4;
  const size_t used = (size_t)w * comps, pad = rowBytes - used;
  for (int y = 0; y < h; ++y) {
    BYTE* out = bits + (size_t)(h - 1 - y) * rowBytes;
    // The block is not cleared beforehand: zero the row's padding here.
    if (pad) std::memset(out + used, 0, pad);
    if (JpegDecoderReadRow(d, out)) {
      DibFree(dib);
      JpegDecoderClose(d);
      return nullptr;
    }
  }
  if (comps == 3) SwapRedBlue24(bits, rowBytes, (DWORD)h);
  BITMAPINFOHEADER* hd = static_cast<BITMAPINFOHEADER*>(dib);
  std::memset(hd, 0, 40);
  hd->biSize = 40;
  hd->biWidth = w;
  hd->biHeight = h;
  hd->biPlanes = 1;
  hd->biBitCount = (WORD)(comps == 3 ? 24 : 8);
  if (d->cinfo.saw_JFIF_marker && d->cinfo.density_unit == 2) {
    hd->biXPelsPerMeter = d->cinfo.X_density * 100;
    hd->biYPelsPerMeter = d->cinfo.Y_density * 100;
  }
  hd->biClrUsed = (DWORD)colors;
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>((BYTE*)dib + 40);
  if (colors) {
    std::memset(pal, 0, (size_t)colors * 4);
    if (d->cinfo.colormap) {
      int n = d->cinfo.actual_number_of_colors;
      for (int i = 0; i < n && i < colors; ++i) {
        if (d->cinfo.out_color_components == 3) {
          pal[i].rgbBlue = d->cinfo.colormap[2][i];
          pal[i].rgbGreen = d->cinfo.colormap[1][i];
          pal[i].rgbRed = d->cinfo.colormap[0][i];
        } else {
          pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = d->cinfo.colormap[0][i];
        }
      }
    } else {
      for (int i = 0; i < 256; ++i) pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = (BYTE)i;
    }
  }
  JpegDecoderClose(d);
  return dib;
}

void* JpegFileToDib(LPCSTR path) {
  CImgStream* s = StreamOpenRead(path);
  if (!s) return nullptr;
  void* dib = JpegStreamToDib(s);
  StreamClose(s);
  return dib;
}

int DibToJpegStream(CImgStream* s, void* dib, int quality) {
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  if (!h || h->biBitCount != 24) return 0;
  JpegEncoder* e = JpegEncoderOpen(s, h->biWidth, h->biHeight, quality);
  if (!e) return 0;
  DWORD rowBytes = ((DWORD)h->biWidth * 3 + 3) / 4 * 4;
  BYTE* bits = DibGetBits(dib);
  SwapRedBlue24(bits, rowBytes, (DWORD)h->biHeight);
  int ok = 1;
  for (LONG y = h->biHeight - 1; y >= 0; --y)
    if (JpegEncoderWriteRow(e, bits + (size_t)y * rowBytes)) {
      ok = 0;
      break;
    }
  SwapRedBlue24(bits, rowBytes, (DWORD)h->biHeight);
  if (ok) {
    if (setjmp(e->err.jump)) ok = 0;
    else jpeg_finish_compress(&e->cinfo);
    jpeg_destroy_compress(&e->cinfo);
    delete e;
  } else {
    JpegEncoderClose(e);
  }
  return ok;
}

// ---- files over stdio ----
namespace {
struct FileDecoder {
  jpeg_decompress_struct cinfo;
  JumpErr err;
  FILE* fp = nullptr;
  FileDecoder() { std::memset(&cinfo, 0, sizeof cinfo); }
  ~FileDecoder() {
    jpeg_destroy_decompress(&cinfo);
    if (fp) fclose(fp);
  }
};
}

int JpegFileReadInfo(BITMAPINFOHEADER* info, LPCSTR path) {
  FileDecoder d;
  d.fp = OpenNative(path, "rb");
  if (!d.fp) return 0;
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = PrintJumpExit;
  if (setjmp(d.err.jump)) return 0;
  jpeg_create_decompress(&d.cinfo);
  jpeg_stdio_src(&d.cinfo, d.fp);
  jpeg_read_header(&d.cinfo, TRUE);
  if (!PlausibleSize(d.cinfo, FileBytes(d.fp))) return 0;
  jpeg_calc_output_dimensions(&d.cinfo);
  std::memset(info, 0, sizeof *info);
  info->biSize = 40;
  info->biWidth = (LONG)d.cinfo.output_width;
  info->biHeight = (LONG)d.cinfo.output_height;
  info->biPlanes = 1;
  info->biBitCount = 24;
  return 1;
}

int JpegFileRead(void* dib, BYTE* pixels, LPCSTR path) {
  BYTE* const bits = pixels ? pixels : DibGetBits(dib);
  FileDecoder d;
  d.fp = OpenNative(path, "rb");
  if (!d.fp) return 0;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = PrintJumpExit;
  if (setjmp(d.err.jump)) return 0;
  jpeg_create_decompress(&d.cinfo);
  jpeg_stdio_src(&d.cinfo, d.fp);
  jpeg_read_header(&d.cinfo, TRUE);
  if (!PlausibleSize(d.cinfo, FileBytes(d.fp))) return 0;
  bool indexed = d.cinfo.out_color_space != JCS_RGB || d.cinfo.quantize_colors;
  // Colour output comes as blue-green-red straight into the picture's rows:
  // the same bytes as RGB output swapped afterwards, without the extra pass.
  if (!indexed) d.cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d.cinfo);
  // The caller sized the block from the header read earlier.
  if ((LONG)d.cinfo.output_width != h->biWidth || (LONG)d.cinfo.output_height != h->biHeight || h->biBitCount != 24)
    return 0;
  if (indexed && d.cinfo.output_components != 1) return 0;
  h->biClrUsed = 0;
  DWORD stride = DibRowBytes(h->biWidth, 24);
  if (!indexed) {
    JSAMPROW rows[16];
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
      JDIMENSION n = d.cinfo.output_scanline;
      JDIMENSION want = d.cinfo.output_height - n < 16 ? d.cinfo.output_height - n : 16;
      for (JDIMENSION i = 0; i < want; ++i) rows[i] = bits + (size_t)(h->biHeight - 1 - (LONG)(n + i)) * stride;
      jpeg_read_scanlines(&d.cinfo, rows, want);
    }
    jpeg_finish_decompress(&d.cinfo);
    return 1;
  }
  BYTE lut[256][3];
  for (int i = 0; i < 256; ++i) lut[i][0] = lut[i][1] = lut[i][2] = (BYTE)i;
  if (d.cinfo.colormap) {
    for (int i = 0; i < d.cinfo.actual_number_of_colors && i < 256; ++i) {
      if (d.cinfo.out_color_components == 3) {
        lut[i][0] = d.cinfo.colormap[2][i];
        lut[i][1] = d.cinfo.colormap[1][i];
        lut[i][2] = d.cinfo.colormap[0][i];
      } else {
        lut[i][0] = lut[i][1] = lut[i][2] = d.cinfo.colormap[0][i];
      }
    }
  }
  JSAMPARRAY row = (*d.cinfo.mem->alloc_sarray)((j_common_ptr)&d.cinfo, JPOOL_IMAGE, d.cinfo.output_width, 1);
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JDIMENSION n = d.cinfo.output_scanline;
    jpeg_read_scanlines(&d.cinfo, row, 1);
    BYTE* out = bits + (size_t)(h->biHeight - 1 - (LONG)n) * stride;
    const JSAMPLE* in = row[0];
    for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x, out += 3) {
      const BYTE* c = lut[in[x]];
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  return 1;
}

namespace {
int WriteJpegFile(const void* dib, BYTE* pixels, LPCSTR path, int quality, bool progressive) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (!h || h->biBitCount != 24 || h->biWidth <= 0 || h->biHeight <= 0) return 0;
  BYTE* const bits = pixels ? pixels : DibGetBits(dib);
  jpeg_compress_struct cinfo;
  JumpErr err;
  FILE* volatile fp = nullptr;
  DWORD stride = DibRowBytes(h->biWidth, 24);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = PrintJumpExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    if (fp) {
      fclose(fp);
      RemoveNative(path);  // no half-written photo is left behind
    }
    return 0;
  }
  jpeg_create_compress(&cinfo);
  fp = OpenNative(path, "wb");
  if (!fp) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_stdio_dest(&cinfo, fp);
  cinfo.image_width = (JDIMENSION)h->biWidth;
  cinfo.image_height = (JDIMENSION)h->biHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  // The rows are handed over as they lie, blue-green-red: the same encoding
  // as swapping each row to RGB, and the caller's pixels are never touched.
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_start_compress(&cinfo, TRUE);
  for (LONG y = h->biHeight - 1; y >= 0; --y) {
    JSAMPROW r = bits + (size_t)y * stride;
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  FILE* f = fp;
  fp = nullptr;
  bool closed = fclose(f) == 0;
  jpeg_destroy_compress(&cinfo);
  if (!closed) RemoveNative(path);
  return closed ? 1 : 0;
}
}
int JpegFileWrite(const void* dib, BYTE* bits, LPCSTR path, int quality) {
  return WriteJpegFile(dib, bits, path, quality, false);
}

int DibToProgressiveJpegFile(const void* dib, BYTE* bits, LPCSTR path, int quality) {
  return WriteJpegFile(dib, bits, path, quality, true);
}

// ---- scaled decoding ----
namespace {
struct ScaledDecoder {
  jpeg_decompress_struct cinfo;
  JumpErr err;
  FILE* fp = nullptr;
  bool created = false;
  ~ScaledDecoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
    if (fp) fclose(fp);
  }
};

void QuietExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpErr*>(cinfo->err)->jump, 1); }
void CountWarning(j_common_ptr cinfo, int level) {
  if (level < 0) cinfo->err->num_warnings++;
}

// Comment segments are skipped whole.
boolean SkipComment(j_decompress_ptr cinfo) {
  jpeg_source_mgr* src = cinfo->src;
  long len = 0;
  for (int i = 0; i < 2; ++i) {
    if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo)) return FALSE;
    len = (len << 8) | *src->next_input_byte++;
    src->bytes_in_buffer--;
  }
  if (len > 2) (*src->skip_input_data)(cinfo, len - 2);
  return TRUE;
}

bool OpenScaled(ScaledDecoder& d, LPCSTR path) {
  d.fp = OpenNative(path, "rb");
  if (!d.fp) return false;
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = QuietExit;
  d.err.pub.emit_message = CountWarning;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_set_marker_processor(&d.cinfo, JPEG_COM, SkipComment);
  jpeg_stdio_src(&d.cinfo, d.fp);
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}
}

int JpegReadSize(LPCSTR path, int* width, int* height, int* bitCount, int* spare) {
  ScaledDecoder d;
  if (setjmp(d.err.jump)) return 0;
  if (!OpenScaled(d, path)) return 0;
  d.cinfo.dct_method = JDCT_FLOAT;
  jpeg_calc_output_dimensions(&d.cinfo);
  if (width) *width = (int)d.cinfo.output_width;
  if (height) *height = (int)d.cinfo.output_height;
  if (bitCount) *bitCount = d.cinfo.out_color_components == 1 ? 8 : 24;
  if (spare) *spare = 0;
  return 1;
}

void* JpegDecodeScaled(LPCSTR path, int targetW, int targetH) {
  ScaledDecoder d;
  void* volatile dib = nullptr;
  if (setjmp(d.err.jump)) {
    if (dib) DibFree(dib);
    return nullptr;
  }
  if (!OpenScaled(d, path)) return nullptr;
  if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK) d.cinfo.out_color_space = JCS_CMYK;
  if (targetW || targetH) {
    jpeg_calc_output_dimensions(&d.cinfo);
    long long W = d.cinfo.output_width, H = d.cinfo.output_height;
    long long tw = targetW > 0 ? targetW : 1, th = targetH > 0 ? targetH : 1;
    long long a = W * 16384 / tw, b = H * 16384 / th;
    long long factor = ((a < b ? a : b) + 8192) >> 14;
    // The rounded factor f selects the smallest of the scales 1/1, 1/2, 1/4
    // and 1/8 that is not below 1/f (3 gives 1/2, 5 to 7 give 1/4, 8 and more
    // 1/8). Only these four denominators are handed over: libjpeg would
    // otherwise scale by eighths (3/8 for a factor of 3).
    unsigned den = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = den;
  }
  // Too large as asked for says so; a size the file's data cannot hold is
  // a broken file.
  jpeg_calc_output_dimensions(&d.cinfo);
  if (TooLargeOutput(d.cinfo) || !PlausibleSize(d.cinfo, FileBytes(d.fp))) return nullptr;
  d.cinfo.dct_method = JDCT_FLOAT;
  // Colour output as blue-green-red, straight into the rows.
  bool bgr = d.cinfo.out_color_space == JCS_RGB;
  if (bgr) d.cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d.cinfo);
  int comps = d.cinfo.output_components;
  int bitsPP = comps == 1 ? 8 : 24;
  LONG w = (LONG)d.cinfo.output_width, h = (LONG)d.cinfo.output_height;
  DWORD stride = DibRowBytes(w, bitsPP);
  DWORD table = bitsPP == 8 ? 1024 : 0;
  uint64_t total = 40 + (uint64_t)table + (uint64_t)stride * h;
  if (total > 0x7FFFFFFF) return nullptr;
  dib = DibAlloc((DWORD)total);
  if (!dib) return nullptr;
  BITMAPINFOHEADER* hd = static_cast<BITMAPINFOHEADER*>((void*)dib);
  std::memset(hd, 0, 40);
  hd->biSize = 40;
  hd->biWidth = w;
  hd->biHeight = h;
  hd->biPlanes = 1;
  hd->biBitCount = (WORD)bitsPP;
  if (d.cinfo.saw_JFIF_marker) {
    if (d.cinfo.density_unit == 1) {
      hd->biXPelsPerMeter = (LONG)(d.cinfo.X_density * 10000 / 254);
      hd->biYPelsPerMeter = (LONG)(d.cinfo.Y_density * 10000 / 254);
    } else if (d.cinfo.density_unit == 2) {
      hd->biXPelsPerMeter = d.cinfo.X_density * 100;
      hd->biYPelsPerMeter = d.cinfo.Y_density * 100;
    }
  }
  if (bitsPP == 8) {
    hd->biClrUsed = 256;
    RGBQUAD* pal = reinterpret_cast<RGBQUAD*>((BYTE*)hd + 40);
    for (int i = 0; i < 256; ++i) pal[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  }
  BYTE* bits = (BYTE*)hd + 40 + table;
  // The block is not cleared beforehand (the rows overwrite it), so the padding
  // at the end of each row is zeroed as the row is written.
  const size_t used = (size_t)w * (bitsPP / 8), pad = stride - used;
  JSAMPARRAY row = (*d.cinfo.mem->alloc_sarray)((j_common_ptr)&d.cinfo, JPOOL_IMAGE, (JDIMENSION)w * comps, 1);
  while (bgr && d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW rows[16];
    JDIMENSION n = d.cinfo.output_scanline;
    JDIMENSION want = d.cinfo.output_height - n < 16 ? d.cinfo.output_height - n : 16;
    for (JDIMENSION i = 0; i < want; ++i) {
      rows[i] = bits + (size_t)(h - 1 - (LONG)(n + i)) * stride;
      if (pad) std::memset(rows[i] + used, 0, pad);
    }
    jpeg_read_scanlines(&d.cinfo, rows, want);
  }
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    LONG n = (LONG)d.cinfo.output_scanline;
    jpeg_read_scanlines(&d.cinfo, row, 1);
    BYTE* out = bits + (size_t)(h - 1 - n) * stride;
    if (pad) std::memset(out + used, 0, pad);
    const JSAMPLE* in = row[0];
    if (comps == 1) {
      std::memcpy(out, in, (size_t)w);
    } else if (comps == 3) {
      for (LONG x = 0; x < w; ++x, out += 3, in += 3) {
        out[0] = in[2]; out[1] = in[1]; out[2] = in[0];
      }
    } else if (comps == 4) {
      for (LONG x = 0; x < w; ++x, out += 3, in += 4) {
        int k = in[3];
        for (int c = 0; c < 3; ++c) {
          int v = in[c] - (255 - k);
          out[2 - c] = (BYTE)(v < 0 ? 0 : v);
        }
      }
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  void* result = dib;
  dib = nullptr;
  return result;
}
