// Tests read the PDF files the printing writes with poppler's tools, as any
// other reader would see them.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace dbms_testing {

inline bool HavePoppler()
{
    return access("/usr/bin/pdfinfo", X_OK) == 0 && access("/usr/bin/pdftotext", X_OK) == 0;
}

// pdfinfo's report ("Pages:", "Page size:" ...).
inline std::string PdfInfo(const std::string& pdf) { return RunProgramText({"/usr/bin/pdfinfo", pdf}); }

// The page count, or -1 when the file is no PDF poppler can read.
inline int PdfPages(const std::string& pdf)
{
    const std::string info = PdfInfo(pdf);
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
}

// The text (UTF-8) of one page (1-based), or of every page, apart by form
// feeds, when page is 0.
inline std::string PdfText(const std::string& pdf, int page = 0)
{
    std::vector<std::string> argv{"/usr/bin/pdftotext"};
    if (page > 0) argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    argv.insert(argv.end(), {pdf, "-"});
    return RunProgramText(argv);
}

// The smallest distance (points) from the paper's edge of anything drawn on
// any page, measured on poppler's rendering of the pages (pdftoppm, grey, at
// dpi): a pixel darker than near-white is ink. -1 when poppler rendered
// nothing; 1e9 when every page is blank.
inline bool HavePdfToPpm() { return access("/usr/bin/pdftoppm", X_OK) == 0; }

inline double PdfSmallestMargin(const std::string& pdf, int dpi = 144)
{
    const std::string out = RunProgramText({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi), pdf});
    double smallest = 1e9;
    int pages = 0;
    size_t at = 0;
    // One binary grey map (P5) a page, one after the other.
    auto token = [&](std::string& t) {
        t.clear();
        while (at < out.size() && isspace((unsigned char)out[at])) ++at;
        while (at < out.size() && !isspace((unsigned char)out[at])) t += out[at++];
        return !t.empty();
    };
    std::string magic, ws, hs, maxs;
    while (token(magic) && magic == "P5" && token(ws) && token(hs) && token(maxs)) {
        ++at;  // the one whitespace before the pixels
        const long w = atol(ws.c_str()), h = atol(hs.c_str());
        if (w <= 0 || h <= 0 || at + (size_t)(w * h) > out.size()) return -1;
        const unsigned char* px = reinterpret_cast<const unsigned char*>(out.data() + at);
        long left = w, right = -1, top = h, bottom = -1;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                if (px[y * w + x] < 224) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right >= 0) {
            const long pixels = std::min(std::min(left, w - 1 - right), std::min(top, h - 1 - bottom));
            smallest = std::min(smallest, pixels * 72.0 / dpi);
        }
        at += (size_t)(w * h);
        ++pages;
    }
    return pages ? smallest : -1;
}

}  // namespace dbms_testing
