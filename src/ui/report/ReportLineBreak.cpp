// Breaking the report's texts into lines: at spaces only, a lone sign kept
// with its word, a word wider than the line broken between its characters.

#include "ui/report/ReportLineBreak.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace kestrine::ui {

namespace {

/// A word wider than the line in pieces that fit, broken between
/// characters (a long file name is wrapped, never cut).
QStringList pieces(const QString& word, const QFontMetricsF& metrics, double width)
{
    QStringList out;
    QString piece;
    for (const QChar c : word) {
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
            out << piece;
            piece.clear();
        }
        piece += c;
    }
    out << piece;
    return out;
}

/// A word of signs alone ("<", "≤", "=", "\">") that is not to end a line:
/// "> ULOQ" and "≤ 2.9%" stay whole, in quotes too.
bool isLoneSign(const QString& word)
{
    return !word.isEmpty() && word.size() <= 3
           && std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

/// The words of a paragraph, a lone sign joined with the word after it and
/// an equals sign with the word before it too ("b = 1.056" stays whole).
QStringList unbreakableWords(const QString& paragraph)
{
    QStringList words;
    bool glue = false;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        if (glue || (word == QLatin1String("=") && !words.isEmpty())) {
            words.back() += QLatin1Char(' ') + word;
        } else {
            words << word;
        }
        glue = isLoneSign(word);
    }
    return words;
}

} // namespace

double reportWidestWord(const QString& text, ReportFont font)
{
    const QFontMetricsF metrics(reportFont(font));
    double widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        for (const QString& word : unbreakableWords(paragraph)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
    }
    return widest;
}

/// The text broken into lines at spaces, never after a hyphen: a PDF
/// reader joins a line ending in "-" with the next and drops the hyphen, so
/// "back-calculated" must not be split there. A word wider than the line is
/// broken between its characters.
QString reportBreakLines(const QString& text, ReportFont font, double width)
{
    const QFontMetricsF metrics(reportFont(font));
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        QStringList words;
        for (const QString& word : unbreakableWords(paragraph)) {
            words << (metrics.horizontalAdvance(word) > width ? pieces(word, metrics, width) : QStringList{word});
        }
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kestrine::ui
