/*
 * Turns the process arguments into a StartOptions value, first as Qt texts and then in one pass
 * from left to right. The program does this twice, before and after Qt removes its own arguments,
 * so nothing here keeps state between calls. Problems are neither thrown nor printed; they land in
 * the error field, which the caller checks first.
 */
#include "StartOptions.h"

#include "ui/app/LocalPaths.h"

namespace kestrine::shell {

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    // Takes "--route=X" and "--route X"; the second form moves i onto the value, so the loop steps
    // past it. "--route=" gives an empty text, not an error.
    auto valueOf = [&](qsizetype& i, const QString& name) -> std::optional<QString> {
        const QString& arg = arguments[i];
        if (arg.startsWith(name + QLatin1Char('='))) {
            return arg.mid(name.size() + 1);
        }
        if (arg == name) {
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            options.error = QStringLiteral("%1 needs a value.").arg(name);
        }
        return std::nullopt;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (auto v = valueOf(i, QStringLiteral("--route"))) {
            options.fragment = *v;
        } else if (auto v = valueOf(i, QStringLiteral("--theme"))) {
            options.theme = *v;
        } else if (auto v = valueOf(i, QStringLiteral("--screenshot"))) {
            options.screenshot = *v;
        } else if (auto v = valueOf(i, QStringLiteral("--open"))) {
            options.open = *v;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            options.help = true;
        } else if (arg == QStringLiteral("--version")) {
            options.version = true;
        } else if (arg == QStringLiteral("--quit-after-first-paint")) {
            options.quitAfterFirstPaint = true;
        } else if (!options.error.isEmpty()) {
            // An option missing its value falls through to here; stopping keeps the next branch
            // from replacing its message with "Unknown option".
            break;
        } else if (arg.startsWith(QStringLiteral("--"))) {
            options.error = QStringLiteral("Unknown option %1.").arg(arg);
            break;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // Only the option itself is skipped: until Qt has removed it, the NAME after -platform
            // is counted among the files.
            continue; // Qt's own options (-platform, -style …)
        } else {
            options.files << arg;
        }
    }
    return options;
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << ui::localPathText(QByteArray(argv[i])); // a file name's bytes kept as they are
    }
    return arguments;
}

} // namespace kestrine::shell
