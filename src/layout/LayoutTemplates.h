#pragma once
// The built-in templates for common 96-well assays, applying a template to
// a plate, and the assignments of a layout that a user template keeps.

#include "layout/LayoutTemplate.h"
#include "model/Workbook.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrine {

struct BuiltInTemplate {
    std::string id;
    std::string name;
    PlateFormat format = 96;
    /// A fresh map each time it is called.
    std::function<std::map<int, WellSpec>()> build;
};

/// bca-8-triplicate, elisa-8-duplicate, dose-response-10, growth-3x3, in
/// display order.
const std::vector<BuiltInTemplate>& builtInTemplates();
/// The built-in with this id, or null.
const BuiltInTemplate* findBuiltInTemplate(std::string_view id);

/// Copies of the template's specs. Fails with
/// Template "{name}" is for {n}-well plates, not {m}-well.
/// when the template's format is not the plate's.
std::map<int, WellSpec> applyTemplate(const BuiltInTemplate& layoutTemplate, PlateFormat plateFormat);
std::map<int, WellSpec> applyTemplate(const LayoutTemplate& layoutTemplate, PlateFormat plateFormat);

/// The layout a template gives a plate: a built-in keeps its id as the
/// layout's template id, a user template leaves none. Fails as
/// applyTemplate does.
Layout templateLayout(const BuiltInTemplate& layoutTemplate, PlateFormat plateFormat);
Layout templateLayout(const LayoutTemplate& layoutTemplate, PlateFormat plateFormat);

/// Copies of the specs whose role is one of the seven well roles ("empty"
/// entries are dropped).
std::map<int, WellSpec> templatableAssignments(const Layout& layout);

} // namespace kestrine
