// Photos made for tests and benchmarks: a JPEG of a given size with a
// pattern, and an Exif block with a shooting date put in after its start
// marker, as cameras write it.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The Windows headers already define INT32.
#ifndef XMD_H
#define XMD_H
#endif
extern "C" {
#include <jpeglib.h>
}

namespace exifjpeg {

// Baseline JPEG of w x h colour pixels; the seed varies the pattern.
inline std::string Encode(int w, int h, int seed, int quality = 85)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(w * 3);
    while (c.next_scanline < c.image_height) {
        int y = c.next_scanline;
        for (int x = 0; x < w; ++x) {
            row[x * 3] = (unsigned char)((x / 7 + y / 5 + seed * 13) & 0xFF);
            row[x * 3 + 1] = (unsigned char)((x * y / 997 + seed) & 0xFF);
            row[x * 3 + 2] = (unsigned char)(128 + 100 * ((x / 40 + y / 40) % 2) - ((x ^ y) & 15));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes((const char*)out, size);
    free(out);
    return bytes;
}

// APP1 "Exif" segment (little-endian TIFF) whose Exif directory holds
// DateTimeOriginal ("YYYY:MM:DD HH:MM:SS").
inline std::string App1(const std::string& dateTime)
{
    std::string t;
    auto u16 = [&](uint16_t v) { t += (char)(v & 0xFF), t += (char)(v >> 8); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) t += (char)((v >> (8 * i)) & 0xFF); };
    t += "II";
    u16(42);
    u32(8);
    // IFD0: one entry, the pointer to the Exif directory at 26.
    u16(1);
    u16(0x8769), u16(4), u32(1), u32(26);
    u32(0);
    // Exif directory: DateTimeOriginal, 20 ASCII bytes at 44.
    u16(1);
    u16(0x9003), u16(2), u32(20), u32(44);
    u32(0);
    std::string date = dateTime;
    date.resize(19, ' ');
    t += date;
    t += '\0';
    std::string seg = "\xFF\xE1";
    size_t len = 2 + 6 + t.size();
    seg += (char)(len >> 8);
    seg += (char)(len & 0xFF);
    seg += std::string("Exif\0\0", 6);
    return seg + t;
}

// The JPEG with the Exif block right after its start marker.
inline std::string WithExif(const std::string& jpeg, const std::string& dateTime)
{
    return jpeg.substr(0, 2) + App1(dateTime) + jpeg.substr(2);
}

inline bool Save(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)f;
}

inline std::string Load(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace exifjpeg
