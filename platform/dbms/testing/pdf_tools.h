// Tests read the PDF files the printing writes with poppler's tools, as any
// other reader would see them.
#pragma once
#include <unistd.h>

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

}  // namespace dbms_testing
