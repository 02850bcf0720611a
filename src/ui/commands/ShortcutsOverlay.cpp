/*
 * Fills a Dialog with the shortcut table when it is constructed. Each entry of shortcutRows()
 * becomes a key cap and a wrapped description in a two-column grid, with a thin line between
 * entries. Opening, closing and focus are left to the base class.
 */
#include "ui/commands/ShortcutsOverlay.h"

#include "ui/app/ErrorGuard.h"
#include "ui/commands/Commands.h"
#include "ui/controls/Kbd.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QGridLayout>
#include <QPainter>

namespace kestrine::ui {

namespace {

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "Hairline", [&] {
            QPainter p(this);
            p.fillRect(rect(), tok(Token::Line));
        });
    }
};

} // namespace

ShortcutsOverlay::ShortcutsOverlay(QWidget* host)
    : Dialog(host, QStringLiteral("Keyboard shortcuts"))
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int row = 0;
    const auto& rows = shortcutRows();
    // Entries and lines share the grid's row counter: three entries take rows 0, 2 and 4, with
    // lines in rows 1 and 3 and none after the last.
    for (size_t i = 0; i < rows.size(); ++i) {
        grid->addWidget(new Kbd(rows[i].keys, panel()), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* action = new TextLabel(rows[i].action, panel(), TextSize::Sm, Token::InkMuted);
        action->setWordWrap(true);
        grid->addWidget(action, row, 1);
        ++row;
        if (i + 1 < rows.size()) {
            grid->addWidget(new Hairline(panel()), row, 0, 1, 2);
            ++row;
        }
    }
    // The description column takes the spare width, so the key caps keep their natural size.
    grid->setColumnStretch(1, 1);
    content()->addLayout(grid);
}

} // namespace kestrine::ui
