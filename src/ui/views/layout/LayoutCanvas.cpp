/*
 * Shows the active plate as a role map under a small toolbar, or a message while no plate is open,
 * and turns keys and the well menu into layout edits. The state lives in the workbook, selection
 * and brush stores. Edits go out through m_editor or the workbook store's undo and redo, and the
 * subscriptions bring the result back through syncWorkbook, syncHint or a repaint of the map. Keys
 * reach handleLayoutKey by two ways: the event filter on the map, and keyPressEvent for those
 * passed up to this widget. The brush painter is made on show and dropped on hide.
 */
#include "ui/views/layout/LayoutCanvas.h"

#include "layout/LayoutInspectorText.h"
#include "layout/LayoutRoles.h"
#include "store/LayoutBrushStore.h"
#include "store/SelectionStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/ErrorGuard.h"
#include "ui/commands/CommandTable.h"
#include "ui/controls/Callout.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Kbd.h"
#include "ui/controls/ScrollFocusRing.h"
#include "ui/controls/TextLabel.h"
#include "ui/platemap/ExclusionMarks.h"
#include "ui/platemap/PlateMap.h"
#include "ui/theme/Theme.h"
#include "ui/views/EmptyState.h"
#include "ui/views/layout/ExclusionReasonDialog.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

const char* kNoPlate = "No plate open. Import a plate-reader file first — the layout you paint here attaches to it.";
const char* kFirstUse = "Painting works two ways: select wells, then press a role or its letter key, or set their "
                        "properties in the inspector; or turn on Paint by dragging, pick a role and drag across "
                        "wells. This note disappears once you paint.";

// Builds one word group of the hint line. Plain text format keeps a role label that contains
// markup characters from being read as rich text.
TextLabel* hintPiece(const QString& text, QWidget* parent, bool emphasised = false)
{
    auto* label = new TextLabel(text, parent, TextSize::Xs, emphasised ? Token::Ink : Token::InkMuted,
                                emphasised ? kWeightSemibold : kWeightRegular);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Builds both pages of the stack once; later changes only switch pages and refresh their contents.
// The closing calls to syncWorkbook and syncHint fill the view from the stores' present state, and
// need every widget above them to exist.
LayoutCanvas::LayoutCanvas(WorkbookStore& workbooks, SelectionStore& selection, LayoutBrushStore& brush,
                           QWidget* parent)
    : QWidget(parent)
    , m_workbooks(workbooks)
    , m_selection(selection)
    , m_brush(brush)
    , m_editor(workbooks, selection)
{
    setAccessibleName(QStringLiteral("Layout"));
    m_stack = new QStackedLayout(this);
    m_noPlate = new EmptyState(QString::fromUtf8(kNoPlate), this);
    m_stack->addWidget(m_noPlate);

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(4);
    m_undo = new IconButton(IconName::Undo, QStringLiteral("Undo"), m_content);
    m_redo = new IconButton(IconName::Redo, QStringLiteral("Redo"), m_content);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_workbooks.undoLayout(); });
    connect(m_redo, &QAbstractButton::clicked, this, [this] { m_workbooks.redoLayout(); });
    toolbar->addWidget(m_undo);
    toolbar->addWidget(m_redo);
    toolbar->addSpacing(8);
    m_hint = new QWidget(m_content);
    m_hintRow = new QHBoxLayout(m_hint);
    m_hintRow->setContentsMargins(0, 0, 0, 0);
    m_hintRow->setSpacing(4);
    toolbar->addWidget(m_hint);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    m_note = new Callout(Tone::Info, QString::fromUtf8(kFirstUse), m_content);
    column->addWidget(m_note);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(QStringLiteral("Plate map area"));
    showFocusRingOn(m_scroll);
    // The scroll area leaves the map's size alone, so the map is sized by fitTo when the viewport
    // is resized (see eventFilter).
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    m_map = new PlateMap(m_selection);
    m_map->setMode(PlateMapMode::Role);
    // The overlay reads the stores and m_outlines at each paint, so a change to them needs no more
    // than an update of the map.
    m_map->setOverlay([this](QPainter& p, const PlateGeometry& g) { paintOverlay(p, g); });
    m_map->installEventFilter(this);
    m_map->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_map, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showWellMenu(m_map->mapToGlobal(at)); });
    m_scroll->setWidget(m_map);
    m_scroll->viewport()->installEventFilter(this); // the big plates grow into its room
    // setWidget turns background filling on; the canvas of either theme shows through.
    m_map->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_stack->addWidget(m_content);

    m_workbookSub = m_workbooks.subscribe([this](const WorkbookState&, const WorkbookState&) { syncWorkbook(); });
    m_brushSub = m_brush.subscribe([this](const LayoutBrushState& now, const LayoutBrushState& before) {
        // The two parts of the brush state are compared apart, so hovering a finding repaints the
        // map without rebuilding the hint line.
        if (now.brush != before.brush) {
            syncHint();
        }
        if (now.highlightedWells != before.highlightedWells) {
            m_map->update();
        }
    });
    syncWorkbook();
    syncHint();
}

// Members go in reverse order of declaration: the two subscriptions first, the painter and the
// editor after them, and the child widgets last, in the base class destructor.
LayoutCanvas::~LayoutCanvas() = default;

// Brings the buttons, the page and the map in line with the workbook store. The buttons are set
// before the early returns, since the history can change while the plate shown stays the same.
void LayoutCanvas::syncWorkbook()
{
    const WorkbookState& state = m_workbooks.state();
    const Plate* plate = activePlate(state);
    m_undo->setEnabled(canUndo(state));
    m_redo->setEnabled(canRedo(state));
    if (plate == nullptr) {
        m_stack->setCurrentWidget(m_noPlate);
        // Forgetting what was shown lets go of the held workbook and makes the next plate load in
        // full, even if it is the same one coming back.
        m_shownWorkbook.reset();
        m_shownPlate.reset();
        return;
    }
    m_stack->setCurrentWidget(m_content);
    if (state.workbook == m_shownWorkbook && state.activePlateId == m_shownPlate) {
        return; // only the history moved
    }
    m_shownWorkbook = state.workbook;
    m_shownPlate = state.activePlateId;
    // Follows the layout rather than a "seen once" flag: undoing back to a layout with no
    // assignments shows the note again.
    m_note->setVisible(plate->layout.assignments.empty());
    m_map->setFormat(plate->format);
    m_map->setPlateLayout(plate->layout);
    // Worked out here once for each change of workbook or plate, so that painting has only to draw
    // them.
    m_outlines = sampleGroupOutlines(plate->layout, plate->format);
    m_map->update();
}

// Rebuilds the hint line from small widgets when the brush differs from the one it shows,
// collecting the same words in `spoken` as it goes.
void LayoutCanvas::syncHint()
{
    const std::optional<std::string>& brush = m_brush.state().brush;
    // The outer optional tells "nothing built yet" from "built for no brush"; with a single one,
    // the first call without a brush would return here and leave the line empty.
    if (m_hintBrush && *m_hintBrush == brush) {
        return;
    }
    m_hintBrush = brush;
    while (QLayoutItem* item = m_hintRow->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    QStringList spoken;
    // Adds a piece to the row and its words to the spoken line together, which keeps the two in
    // the same order.
    auto add = [&](QWidget* piece, const QString& text) {
        m_hintRow->addWidget(piece);
        spoken << text;
    };
    if (brush) {
        // The length is passed along with the pointer, so the label need not end in a null
        // character.
        const QString role = QString::fromUtf8(layoutRoleLabel(*brush).data(),
                                               static_cast<int>(layoutRoleLabel(*brush).size()));
        add(hintPiece(QStringLiteral("Painting"), m_hint), QStringLiteral("Painting"));
        add(hintPiece(role, m_hint, true), role);
        add(hintPiece(QStringLiteral("— drag across wells. Press"), m_hint),
            QStringLiteral("— drag across wells. Press"));
        // The command table must keep its "clear-brush" entry, as the shortcut is read straight
        // from the lookup's result.
        const QString esc = findCommandInfo(QStringLiteral("clear-brush"))->shortcut;
        add(new Kbd(esc, m_hint), esc);
        add(hintPiece(QStringLiteral("or click the role again to stop."), m_hint),
            QStringLiteral("or click the role again to stop."));
    } else {
        add(hintPiece(QStringLiteral("Select wells, then set a role or property."), m_hint),
            QStringLiteral("Select wells, then set a role or property."));
        // The keys come from the command table in its own order, so a role command added there
        // appears here too.
        for (const CommandInfo& command : commandTable()) {
            if (command.id.startsWith(QStringLiteral("role-"))) {
                add(new Kbd(command.shortcut, m_hint), command.shortcut);
            }
        }
        add(hintPiece(QStringLiteral("set roles."), m_hint), QStringLiteral("set roles."));
    }
    for (int i = 0; i < m_hintRow->count(); ++i) {
        if (auto* kbd = qobject_cast<Kbd*>(m_hintRow->itemAt(i)->widget())) {
            kbd->setAccessibleName(kbd->keys());
        }
    }
    // The whole line, in reading order, for assistive technology.
    m_hint->setAccessibleName(spoken.join(QLatin1Char(' ')));
}

// Draws over the wells in layers, later ones on top: exclusion marks, then sample group outlines,
// then the rings of highlighted wells.
void LayoutCanvas::paintOverlay(QPainter& p, const PlateGeometry& g) const
{
    if (const Plate* plate = activePlate(m_workbooks.state())) {
        paintExclusionMarks(p, g, plate->layout);
    }
    const double r = g.wellRadius;
    if (!m_outlines.empty()) {
        QColor fill = tok(Token::Ink);
        fill.setAlphaF(0.04);
        QColor line = tok(Token::LineStrong);
        // Scales the alpha the theme colour already has instead of replacing it: 0.8 would become
        // 0.6.
        line.setAlphaF(line.alphaF() * 0.75);
        p.setPen(QPen(line, 1.5));
        p.setBrush(fill);
        for (const SampleGroupOutline& o : m_outlines) {
            const QPointF a = wellCenter(rowColToIndex(o.bounds.r0, o.bounds.c0, g.format), g);
            const QPointF b = wellCenter(rowColToIndex(o.bounds.r1, o.bounds.c1, g.format), g);
            // The box runs from the top left well to the bottom right one, reaching 3 beyond their
            // edges. With a radius of 10, a group of one well centred at (50, 50) gives a box from
            // 37 to 63 both ways.
            const QRectF box(QPointF(a.x() - r - 3, a.y() - r - 3), QPointF(b.x() + r + 3, b.y() + r + 3));
            p.drawRoundedRect(box, r, r);
        }
    }
    const std::vector<int>& rings = m_brush.state().highlightedWells;
    if (!rings.empty()) {
        p.setPen(QPen(tok(Token::Warn), 2));
        p.setBrush(Qt::NoBrush);
        const int count = wellCount(g.format);
        for (int well : rings) {
            // The highlighted wells are plain indices held in the brush store, with no plate
            // format beside them, so those outside this plate are skipped: with 96 wells, 95 is
            // the last one ringed.
            if (well >= 0 && well < count) {
                p.drawEllipse(wellCenter(well, g), r + 2, r + 2);
            }
        }
    }
}

// Looks the key up in the command table and runs its action. True means the key was taken, even if
// the action had nothing to change; false leaves it to whoever comes next.
bool LayoutCanvas::handleLayoutKey(QKeyEvent* e)
{
    const CommandInfo* command = commandForKey(*e, KeyScope::Layout);
    if (!command) {
        return false;
    }
    const QString& id = command->id;
    if (id == QStringLiteral("undo")) {
        m_workbooks.undoLayout();
    } else if (id == QStringLiteral("redo")) {
        m_workbooks.redoLayout();
    } else if (id == QStringLiteral("duplicate")) {
        m_editor.duplicateToNextColumns();
    } else if (id == QStringLiteral("exclude")) {
        toggleExclusion();
    } else if (id == QStringLiteral("clear-brush")) {
        // With no brush to clear, Escape is left unhandled so that it can still serve a parent
        // widget.
        if (!m_brush.state().brush) {
            return false;
        }
        m_brush.setBrush(std::nullopt);
    } else if (id.startsWith(QStringLiteral("role-"))) {
        // Drops the five characters of "role-": an id "role-abc" sets the role "abc". This acts on
        // the selected wells and leaves the brush alone.
        m_editor.setSelectionRole(id.mid(5).toStdString());
    } else {
        return false;
    }
    return true;
}

bool LayoutCanvas::selectionExcluded() const
{
    const Plate* plate = activePlate(m_workbooks.state());
    return plate != nullptr && allExcluded(plate->layout, m_selection.state().selected);
}

// Including takes effect at once, by setting the field to an empty value; excluding waits for the
// dialog to give a reason.
void LayoutCanvas::toggleExclusion()
{
    if (selectionExcluded()) {
        m_editor.setSelectionProperty(WellField::Excluded, WellFieldValue());
        return;
    }
    const Plate* plate = activePlate(m_workbooks.state());
    const SelectionState& selection = m_selection.state();
    // Well indices mean something only for the format they were selected in, so a selection left
    // from another format must not be applied to this plate.
    if (plate == nullptr || selection.format != plate->format) {
        return;
    }
    askExclusionReason(window(), m_editor, selection.selected, plate->format);
}

// Opens the menu and waits for a choice. A dismissed menu returns null, which never equals
// `toggle`, so nothing happens then.
void LayoutCanvas::showWellMenu(const QPoint& globalPos)
{
    const bool any = !m_selection.state().selected.empty();
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Well actions"));
    // An empty selection counts as not excluded here, so the disabled entry reads "Exclude".
    const bool excluded = any && selectionExcluded();
    QAction* toggle = menu.addAction(excluded ? QStringLiteral("Include in analysis")
                                              : QStringLiteral("Exclude from analysis\u2026"));
    toggle->setShortcut(QKeySequence(Qt::Key_X));
    toggle->setEnabled(any);
    if (menu.exec(globalPos) == toggle) {
        toggleExclusion();
    }
}

void LayoutCanvas::keyPressEvent(QKeyEvent* e)
{
    if (handleLayoutKey(e)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Runs before the watched widget's own handler: true keeps the event from that widget, false lets
// it through.
bool LayoutCanvas::eventFilter(QObject* watched, QEvent* event)
{
    // The map's own keys come first; the layout keys it leaves reach us
    // here before the scroll area could take them.
    if (watched == m_map && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Taking Escape here would clear the brush but keep the key from the map. Passed on, it
        // can come up to keyPressEvent, which clears the brush there.
        if (e->key() == Qt::Key_Escape) {
            return false; // the map clears the selection and passes it on
        }
        return handleLayoutKey(e);
    }
    // The Menu key opens the well menu at the focused well, where the eye is,
    // not in the middle of the plate.
    if (watched == m_map && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        const int well = m_selection.state().focused;
        if (well >= 0 && well < wellCount(m_map->plate().format)) {
            showWellMenu(m_map->mapToGlobal(wellCenter(well, m_map->plate()).toPoint()));
            // Stops the event, or the map would also ask for its custom menu and a second one
            // would follow. With no focused well the event goes on and that request opens the
            // menu.
            return true;
        }
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // Sizes the map but does not stop the event, as the scroll area still has to handle its
        // viewport's resize.
        m_map->fitTo(m_scroll->viewport()->size());
    }
    return QWidget::eventFilter(watched, event);
}

void LayoutCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come again, for instance when a minimised window is restored, so a painter
    // that is already there is kept.
    if (!m_painter) {
        m_painter = std::make_unique<BrushPainter>(m_workbooks, m_selection, m_brush);
    }
}

void LayoutCanvas::hideEvent(QHideEvent* event)
{
    m_painter.reset(); // strokes are previewed only while the view is shown
    QWidget::hideEvent(event);
}

} // namespace kestrine::ui
