#include "ui/views/LibraryView.h"

#include "ui/app/AppActions.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/Icon.h"
#include "ui/controls/Interactive.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// A card that is a button: accent pictogram (18 px), title, subtitle.
class WayInCard : public Interactive {
public:
    WayInCard(IconName icon, const QString& title, const QString& subtitle, QWidget* parent)
        : Interactive(parent)
        , m_icon(icon)
        , m_title(title)
        , m_subtitle(subtitle)
    {
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setMinimumHeight(76);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {280, 76}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "WayInCard", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(mixColor(tok(Token::Line), tok(Token::LineStrong), hoverProgress()), 1));
            p.setBrush(tok(Token::Surface));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
            paintIcon(p, QRectF(16, 17, 18, 18), m_icon, tok(Token::Signal));
            p.setFont(Theme::font(TextSize::Sm, kWeightMedium));
            p.setPen(tok(Token::Ink));
            p.drawText(QRectF(46, 14, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, m_title);
            p.setFont(Theme::font(TextSize::Xs));
            p.setPen(tok(Token::InkMuted));
            p.drawText(QRectF(46, 36, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
            paintFocusRing(p, kRadiusPanel);
        });
    }

private:
    IconName m_icon;
    QString m_title;
    QString m_subtitle;
};

} // namespace

LibraryView::LibraryView(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setAccessibleName(QStringLiteral("Library"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 32, 24, 32);
    auto* columnBox = new QWidget(this);
    columnBox->setMaximumWidth(768); // 48 rem
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(columnBox, 1, Qt::AlignHCenter | Qt::AlignTop);

    column->addWidget(makeHeading(QStringLiteral("Library"), columnBox, TextSize::Xl));
    column->addSpacing(8);
    auto* sub = new TextLabel(QStringLiteral("On this computer"), columnBox, TextSize::Base, Token::Ink, kWeightSemibold);
    column->addWidget(sub);
    auto* empty = new TextLabel(QStringLiteral("Nothing saved yet. Open a demo or drop a plate-reader file anywhere on "
                                               "this window — your work is kept in this browser automatically."),
                                columnBox, TextSize::Sm, Token::InkMuted);
    empty->setWordWrap(true);
    column->addWidget(empty);
    column->addSpacing(12);

    m_cards = new QGridLayout;
    m_cards->setHorizontalSpacing(12);
    m_cards->setVerticalSpacing(12);
    AppActions* actions = context.services.actions;
    Navigator* navigator = &context.navigator;
    auto addCard = [&](IconName icon, const QString& title, const QString& subtitle, std::function<void()> run) {
        auto* card = new WayInCard(icon, title, subtitle, columnBox);
        connect(card, &QAbstractButton::clicked, card, run);
        m_cardWidgets.push_back(card);
    };
    addCard(IconName::Flask, QStringLiteral("Demo — BCA"), QStringLiteral("Protein assay, linear calibration"),
            [actions, navigator] {
                if (actions->openDemo(DemoId::Bca)) {
                    navigator->navigateTo(ViewId::Analyze);
                }
            });
    addCard(IconName::Flask, QStringLiteral("Demo — ELISA"), QStringLiteral("4PL, with a failing standard to see QC"),
            [actions, navigator] {
                if (actions->openDemo(DemoId::Elisa)) {
                    navigator->navigateTo(ViewId::Analyze);
                }
            });
    addCard(IconName::FolderOpen, QStringLiteral("Open .kestrine"), QStringLiteral("A saved workbook"),
            [actions] { actions->openWorkbookFromDialog(); });
    addCard(IconName::Upload, QStringLiteral("Import a reader file"), QStringLiteral("CSV, TSV, XLSX from your instrument"),
            [navigator] { navigator->navigateTo(ViewId::Import); });
    column->addLayout(m_cards);
    column->addStretch(1);
    placeCards();
}

void LibraryView::placeCards()
{
    // Two columns once the window is at least 40 rem (640 px) wide.
    const int columns = window()->width() >= 640 ? 2 : 1;
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (QWidget* card : m_cardWidgets) {
        m_cards->removeWidget(card);
    }
    for (size_t i = 0; i < m_cardWidgets.size(); ++i) {
        m_cards->addWidget(m_cardWidgets[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

void LibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

} // namespace kestrine::ui
