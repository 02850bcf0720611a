#pragma once
// Command-line options of the desktop executable.

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrine::shell {

struct StartOptions {
    QString fragment;             // --route '#/layout'
    std::optional<QString> theme; // --theme light|dark|system (this run)
    QString screenshot;           // --screenshot FILE: save a PNG and quit
    QString open;                 // --open palette|shortcuts|about|demo-bca|demo-elisa (with --screenshot)
    bool quitAfterFirstPaint = false; // --quit-after-first-paint (start-up timing)
    QStringList files;            // workbook files to open
    QString error;                // a usage problem, empty when fine
};

StartOptions parseStartOptions(const QStringList& arguments);

} // namespace kestrine::shell
