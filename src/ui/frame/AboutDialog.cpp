/*
 * Builds the About dialog once, in its constructor, as a column of parts added to the content
 * layout of Dialog: a version grid, a bordered note, a warning and the reference list. The widgets
 * are created as children of panel(), while the layouts start without a parent and get their owner
 * when they are added to content(). The reference texts come from a static method, so they can be
 * read without building a dialog.
 */
#include "ui/frame/AboutDialog.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// A bordered, sunken box around a note.
class NoteBox : public QWidget {
public:
    NoteBox(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        auto* label = new TextLabel(text, this, TextSize::Sm, Token::InkMuted);
        // With word wrap the label's height depends on its width, so the box grows taller as the
        // dialog gets narrower.
        label->setWordWrap(true);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "NoteBox", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(tok(Token::Line), 1));
            p.setBrush(tok(Token::SurfaceSunk));
            // The half-pixel inset puts the 1 px pen on pixel centres. In a box 300 px wide the
            // outline runs from 0.5 to 299.5 and fills pixel columns 0 and 299 sharply; without it
            // the line would blur over two pixels and be cut at the edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
        });
    }
};

} // namespace

// Builds a new list on each call; the dialog shows the entries in exactly this order.
QStringList AboutDialog::references()
{
    return {
        QStringLiteral("ICH M10, Bioanalytical Method Validation and Study Sample Analysis (2022) — calibration "
                       "acceptance criteria."),
        QStringLiteral("Bustin et al., The MIQE Guidelines, Clinical Chemistry 55(4):611–622 (2009), with MIQE 2.0, "
                       "Clinical Chemistry (2025) — minimum information for publishing quantitative real-time PCR "
                       "experiments."),
        QStringLiteral("Livak & Schmittgen, Methods 25(4):402–408 (2001) — relative quantification by the 2^−ΔΔCt "
                       "method."),
        QStringLiteral("Pfaffl, Nucleic Acids Research 29(9):e45 (2001) — efficiency-corrected relative "
                       "quantification in real-time RT-PCR."),
        QStringLiteral("Zhang, Chung & Oldenburg, Journal of Biomolecular Screening 4(2):67–73 (1999) — the "
                       "Z′-factor for judging the quality of screening assays."),
        QStringLiteral("ICH Q2(R2) — LOD/LOQ from the calibration curve."),
    };
}

AboutDialog::AboutDialog(QWidget* host)
    : Dialog(host, QStringLiteral("About Kestrine"), QStringLiteral("A local-first microplate assay workbench."))
{
    auto* versions = new QGridLayout;
    versions->setHorizontalSpacing(16);
    versions->setVerticalSpacing(4);
    // The literals are joined at compile time, so KESTRINE_APP_VERSION must be defined as a quoted
    // string. Both rows below show this one value.
    const QString version = QStringLiteral("v" KESTRINE_APP_VERSION);
    int row = 0;
    for (const QString& label : {QStringLiteral("App version"), QStringLiteral("Engine version")}) {
        versions->addWidget(new TextLabel(label, panel(), TextSize::Sm, Token::InkMuted), row, 0);
        auto* value = new TextLabel(version, panel(), TextSize::Sm, Token::Ink, kWeightRegular, FontFamily::Mono);
        value->setAccessibleDescription(label); // the name stays the shown "v0.8.0"
        versions->addWidget(value, row, 1);
        ++row;
    }
    // The value column takes all spare width, which keeps the labels narrow and the values lined
    // up next to them.
    versions->setColumnStretch(1, 1);
    content()->addLayout(versions);

    content()->addWidget(new NoteBox(QStringLiteral("Everything here runs on your computer. No data is uploaded, and "
                                                    "the app works offline."),
                                     panel()));
    auto* warning = new TextLabel(QStringLiteral("Not validated for regulated or clinical use. Kestrine is a teaching "
                                                 "and research tool; verify any result you rely on."),
                                  panel(), TextSize::Sm, Token::Warn);
    warning->setWordWrap(true);
    content()->addWidget(warning);

    auto* heading = new TextLabel(QStringLiteral("References"), panel(), TextSize::Sm, Token::Ink, kWeightSemibold);
    content()->addWidget(heading);
    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    // Each entry gets its own row, so wrapped lines stay indented beside the bullet instead of
    // running under it.
    for (const QString& entry : references()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* bullet = new TextLabel(QStringLiteral("•"), panel(), TextSize::Xs, Token::InkFaint);
        bullet->setAlignment(Qt::AlignTop);
        auto* text = new TextLabel(entry, panel(), TextSize::Xs, Token::InkMuted);
        text->setWordWrap(true);
        text->setAccessibleDescription(QStringLiteral("reference"));
        // The bullet is held at the top, because a long entry wraps and the bullet would otherwise
        // be centred against the whole block. The text has the only stretch and so wraps at the
        // width left over.
        line->addWidget(bullet, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        list->addLayout(line);
    }
    content()->addLayout(list);
}

} // namespace kestrine::ui
