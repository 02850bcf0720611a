#pragma once
// The Import view's inspector: what the proposal holds (file, instrument,
// plate format, reads) while there is one, and the panel's plain text
// otherwise.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "store/ImportStore.h"
#endif
#include "util/Observable.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace kestrine::ui {

class ImportSession;
class TextLabel;

/// The text with a zero-width break after each "_", so that an instrument's
/// long file name wraps inside its label instead of widening the page.
QString breakableText(const QString& text);

class ImportSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit ImportSummaryPanel(ImportSession& session, QWidget* parent = nullptr);

private:
    void show(const ImportState& state);

    Subscription m_subscription;
    TextLabel* m_empty;
    QWidget* m_summary;
    QGridLayout* m_grid;
    std::vector<std::pair<TextLabel*, TextLabel*>> m_rows;
};

} // namespace kestrine::ui
