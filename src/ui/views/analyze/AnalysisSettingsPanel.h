#pragma once
// The Analyze view's inspector: the analysis settings in three sections
// (Reads, Model, Output). Each change goes through the settings store with
// the changed field only; the panel stays usable while the analysis fails.

#include <QString>
#include "util/Observable.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace kestrine {
class ActivePlateAnalysis;
class QuantConfigStore;
struct QuantConfigPatch;
} // namespace kestrine

namespace kestrine::ui {

class Checkbox;
class EmptyState;
class Select;

class AnalysisSettingsPanel : public QWidget {
    Q_OBJECT
public:
    AnalysisSettingsPanel(ActivePlateAnalysis& analysis, QuantConfigStore& config, QWidget* parent = nullptr);

    Select* signalRead() const { return m_primary; }
    Select* referenceRead() const { return m_reference; }
    Select* curveModel() const { return m_model; }
    Select* weighting() const { return m_weighting; }
    Select* displayUnit() const { return m_unit; }
    Checkbox* extrapolation() const { return m_extrapolation; }

private:
    void refresh();
    void rebuildReadOptions(const std::vector<std::pair<QString, QString>>& reads);
    /// Writes the field `field` sets from each choice the user makes.
    void onChoice(Select* select, const std::function<void(QuantConfigPatch&, const QString&)>& field);
    void write(const QuantConfigPatch& patch);

    ActivePlateAnalysis& m_analysis;
    Subscription m_analysisSubscription;
    QuantConfigStore& m_config;
    QWidget* m_noPlate;
    QWidget* m_sections;
    QWidget* m_primaryField = nullptr;
    QWidget* m_referenceField = nullptr;
    Select* m_primary = nullptr;
    Select* m_reference = nullptr;
    Select* m_model;
    Select* m_weighting;
    Select* m_unit;
    Checkbox* m_extrapolation;
    std::vector<std::pair<QString, QString>> m_reads; ///< id and label of each read shown
    bool m_syncing = false;
};

} // namespace kestrine::ui
