/*
 * Asks for the reason of an exclusion and hands it to a callback when the user confirms. The
 * reason comes from typed words if there are some, otherwise from the preset list.
 * askExclusionReason builds the dialog, ties the callback to a layout editor, opens it and has it
 * delete itself once closed.
 */
#include "ui/views/layout/ExclusionReasonDialog.h"

#include "analysis/ExclusionText.h"
#include "layout/LayoutInspectorText.h"
#include "plate/PlateFormat.h"
#include "store/LayoutEditor.h"
#include "ui/controls/Button.h"
#include "ui/controls/Field.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextInput.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

QString presetLabel(std::string_view reason)
{
    // A string_view need not end in a null, so its length is passed along. The check below keeps
    // text[0] off an empty string.
    QString text = QString::fromUtf8(reason.data(), static_cast<int>(reason.size()));
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

} // namespace

ExclusionReasonDialog::ExclusionReasonDialog(QWidget* host, const QString& question, ExcludeFn exclude)
    : Dialog(host, QStringLiteral("Exclude from analysis"), question)
    , m_excludeFn(std::move(exclude))
{
    QVBoxLayout* body = content();
    body->setSpacing(12);

    std::vector<SelectOption> options;
    options.reserve(exclusionReasonPresets.size());
    for (std::string_view reason : exclusionReasonPresets) {
        // The value keeps the preset's own spelling, and only the label gets the capital. reason()
        // returns the value, so the callback receives the preset as it is defined.
        options.push_back({QString::fromUtf8(reason.data(), static_cast<int>(reason.size())), presetLabel(reason)});
    }
    m_presets = new Select(std::move(options));
    m_presets->setValue(QString::fromUtf8(exclusionReason::pipettingError));
    body->addWidget(new Field(QStringLiteral("Reason"), m_presets));
    m_presets->setAccessibleName(QStringLiteral("Exclusion reason"));

    m_ownWords = new TextInput;
    m_ownWords->setPlaceholderText(QStringLiteral("e.g. scratch on the well"));
    auto* ownField = new Field(QStringLiteral("Or in your own words"), m_ownWords);
    ownField->setHint(QStringLiteral("Typed words replace the reason chosen above."));
    body->addWidget(ownField);
    m_ownWords->setAccessibleName(QStringLiteral("Exclusion reason in your own words"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new Button(QStringLiteral("Cancel"), panel());
    cancel->setAccessibleName(QStringLiteral("Cancel exclusion"));
    m_exclude = new Button(QStringLiteral("Exclude"), panel(), ButtonVariant::Danger);
    m_exclude->setAccessibleName(QStringLiteral("Exclude with this reason"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_exclude);
    body->addLayout(buttons);

    setDefaultButton(m_exclude);
    setInitialFocus(m_ownWords); // type a reason, or Enter for the one shown
    connect(cancel, &QAbstractButton::clicked, this, &Dialog::close);
    connect(m_exclude, &QAbstractButton::clicked, this, [this] {
        // The reason is read before the dialog closes. m_excludeFn is still used after close(),
        // which is why the handler in askExclusionReason must delete through deleteLater and not
        // directly.
        const std::string chosen = reason();
        close();
        if (m_excludeFn) {
            m_excludeFn(chosen);
        }
    });
}

// Returns null, without ever calling closed, when there are no wells. The wells and the format
// only word the question: the exclusion itself goes through excludeSelection, which is given just
// the reason. The editor is captured by reference and must outlive the dialog.
ExclusionReasonDialog* askExclusionReason(QWidget* host, LayoutEditor& editor, const std::vector<int>& wells,
                                          int format, std::function<void()> closed)
{
    if (wells.empty()) {
        return nullptr;
    }
    auto* dialog = new ExclusionReasonDialog(host, QString::fromStdString(exclusionQuestion(wells, format)),
                                             [&editor](const std::string& reason) { editor.excludeSelection(reason); });
    // Connected before open(), so no change of state is missed. The closed callback runs on
    // cancelling as well as on confirming.
    QObject::connect(dialog, &Dialog::openChanged, dialog, [dialog, closed = std::move(closed)](bool open) {
        if (!open) {
            if (closed) {
                closed();
            }
            dialog->deleteLater();
        }
    });
    dialog->open();
    return dialog;
}

std::string ExclusionReasonDialog::reason() const
{
    // simplified() trims the ends and collapses inner white space: "  scratch   on well " becomes
    // "scratch on well", and spaces alone become empty, so the preset is used.
    const QString typed = m_ownWords->text().simplified();
    return typed.isEmpty() ? m_presets->value().toStdString() : typed.toStdString();
}

} // namespace kestrine::ui
