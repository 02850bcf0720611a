#pragma once
// Command-line options of the desktop executable.

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrine::shell {

struct StartOptions {
    QString fragment;                 // --route '#/layout'
    std::optional<QString> theme;     // --theme light|dark|system (this run)
    QString screenshot;               // --screenshot FILE: save a PNG and quit
    QString open;                     // --open palette|shortcuts|about|demo-bca|demo-elisa (with --screenshot)
    bool quitAfterFirstPaint = false; // --quit-after-first-paint (start-up timing)
    QStringList files;                // a .kestrine file to open or a reader file to import
    bool help = false;                // --help, -h
    bool version = false;             // --version
    QString error;                    // a usage problem, empty when fine
};

StartOptions parseStartOptions(const QStringList& arguments);

/// The process arguments as texts, read before any application object exists.
QStringList argumentList(int argc, char** argv);

/// What --help prints.
inline constexpr const char* kUsage =
    "Usage: kestrine [options] [FILE]\n"
    "\n"
    "A local-first microplate assay workbench.\n"
    "\n"
    "FILE                    a .kestrine workbook to open, or a plate-reader export\n"
    "                        (.csv, .tsv, .txt, .xlsx, .xls) to import\n"
    "\n"
    "Options:\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and exit\n"
    "  --route '#/VIEW'      start on a view: library, import, layout, analyze, report\n"
    "  --theme MODE          light, dark or system for this run\n"
    "  --screenshot FILE     save the first frame as a PNG and quit\n"
    "  --open WHAT           with --screenshot: open palette, shortcuts, about,\n"
    "                        demo-bca or demo-elisa first\n"
    "  --quit-after-first-paint\n"
    "                        print the start-up timings and quit\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are passed to Qt.\n";
/// The line after a usage error.
inline constexpr const char* kUsageHint = "Run 'kestrine --help' for the options.\n";

} // namespace kestrine::shell
