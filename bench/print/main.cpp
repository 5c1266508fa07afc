// bench_print: prints 300 photos of 12 megapixels (made here, page cache
// warm) as photo sheets of three to a page into a PDF through the print job,
// on SQLite and on PostgreSQL, and decodes the same files with djpeg in the
// same run; prints the ratios (the goal is at most 2). The text of the PDF
// is measured with poppler (pdftotext -bbox): every word must stand within
// 10 % of the sheets' 9-point print font; the smallest distance from the
// paper's edge of anything printed on any page is measured on poppler's
// rendering (pdftoppm) and must be the sheets' margin. PostgreSQL is measured when
// SUITE_PG_HOST and the other SUITE_PG_* settings are set.
//
//   bench_print [count]           BENCH_WIDTH, BENCH_HEIGHT change the size
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <afxwin.h>

#include "BenchSupport.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "PhotoSheets.h"
#include "PrintJobs.h"
#include "pdf_tools.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::Env;
using bench::EnvInt;
using bench::Now;
using bench::Run;

bool Connect(CDatabase& db, const std::string& connect) { return bench::ConnectAsPhotoProgram(db, connect, false); }

// The photo sheets' print font, in points.
const double kFontPoints = 9.0;

// The heights (points) of the words of a PDF as poppler lays them out.
std::vector<double> WordHeights(const std::string& pdf)
{
    std::vector<double> heights;
    std::string html;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r"), pclose);
    if (!p) return heights;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) html.append(buf.data(), n);
    static const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        heights.push_back(std::stod((*it)[2]) - std::stod((*it)[1]));
    return heights;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    const int count = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 300;
    const int width = EnvInt("BENCH_WIDTH", 4000), height = EnvInt("BENCH_HEIGHT", 3000);
    char tmpl[] = "/tmp/bench_print.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl, src = root / "src", data = root / "data";
    fs::create_directories(src);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::create_directories(root / "config");
    if (!Env("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("NX_PRINTER");

    printf("making %d photos of %d x %d...\n", count, width, height);
    std::vector<std::string> suite, native;
    for (int i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        fs::path p = src / name;
        exifjpeg::Save(p.string(), exifjpeg::WithExif(exifjpeg::Encode(width, height, i + 1, 90), "2024:05:06 07:08:09"));
        native.push_back(p.string());
        suite.push_back(win::ToWindowsPath(p.string()));
    }
    for (const std::string& f : native) exifjpeg::Load(f);  // page cache warm

    const std::string djpeg = access("/usr/bin/djpeg", X_OK) == 0 ? "/usr/bin/djpeg" : "";
    if (djpeg.empty()) {
        fprintf(stderr, "djpeg is needed\n");
        return 1;
    }
    // The reference is taken again right before each engine's print, so
    // that both see the same load of a shared machine.
    auto decodeAll = [&]() {
        double start = Now();
        for (const std::string& f : native) Run({djpeg, "-outfile", "/dev/null", f});
        return Now() - start;
    };

    bool ok = true;
    std::vector<dbms::Engine> engines = {dbms::Engine::SQLite};
    if (Env("SUITE_PG_HOST") && Env("SUITE_PG_USER")) engines.push_back(dbms::Engine::PostgreSQL);
    for (dbms::Engine engine : engines) {
        const char* label = engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
        fs::remove_all(data);
        fs::create_directories(data);
        CString dsn = "BenchPrint", role = "Picture", key = "Pic", folder = win::ToWindowsPath(data.string()).c_str();
        RegSetCurDsn(dsn);
        RegSetKeys(role, key);
        RegSetDir(key, folder);
        bench::TempDatabase dbase(engine, root.string(), "print");
        CDatabase db;
        if (!Connect(db, dbase.connect)) {
            ok = false;
            continue;
        }
        {
            bench::PhotoConstruction photos(db);
            printf("%s: adding the photos...\n", label);
            if (!photos.Create(suite)) {
                ok = false;
                continue;
            }
            std::string pdf = (root / "sheets.pdf").string();
            const double reference = decodeAll();
            printf("%s: djpeg of the same files: %.2f s (%.1f ms a photo)\n", label, reference, reference * 1000 / count);
            int n = 0, pages = 0;
            const double took = bench::TimePhotoSheets(photos.Construction(), pdf, &n, &pages);
            printf("%s: %d photos on %d pages into a PDF of %.1f MB: %.2f s (%.1f ms a photo), ratio to djpeg: %.2f%s\n",
                   label, n, pages, took >= 0 ? fs::file_size(pdf) / 1048576.0 : 0.0, took, took * 1000 / count,
                   took / reference, took >= 0 && took / reference <= 2.0 ? "" : "  (goal: 2 or less)");
            if (took < 0 || n != count) {
                printf("  the PDF was not printed whole\n");
                ok = false;
            }
            const std::vector<double> heights = took >= 0 ? WordHeights(pdf) : std::vector<double>();
            if (heights.empty()) {
                printf("%s: text height: no text in the PDF (pdftotext of poppler-utils is needed)\n", label);
                ok = false;
            } else {
                const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
                const bool fits = *low >= kFontPoints * 0.9 && *high <= kFontPoints * 1.1;
                printf("%s: text height: smallest %.1f pt, largest %.1f pt%s\n", label, *low, *high,
                       fits ? "" : "  (the form's font: 9 pt, within 10 %)");
                ok = ok && fits;
            }
            // Measured on poppler's rendering: frames, photos and text alike.
            const double margin = took >= 0 ? dbms_testing::PdfSmallestMargin(pdf) : -1;
            const double wanted = kSheetMarginTwips / 20.0;
            if (margin < 0) {
                printf("%s: margin: not measured (pdftoppm of poppler-utils is needed)\n", label);
                ok = false;
            } else {
                printf("%s: margin: smallest %.1f pt%s\n", label, margin,
                       margin >= wanted ? "" : "  (the sheets keep their margin from the paper's edge)");
                ok = ok && margin >= wanted;
            }
        }
        CDBSystem::m_pdb = NULL;
        db.Close();
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
