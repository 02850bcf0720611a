#include "model/Workbook.h"

#include "model/ImportRecords.h"
#include "model/Units.h"
#include "util/Error.h"
#include "util/Identity.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

std::optional<double> readValue(const Read& read, int well)
{
    if (well < 0 || static_cast<size_t>(well) >= read.values.size()) {
        return std::nullopt;
    }
    return read.values[static_cast<size_t>(well)];
}

bool isWellRole(std::string_view role)
{
    return std::find(wellRoles.begin(), wellRoles.end(), role) != wellRoles.end();
}

Layout emptyLayout()
{
    return Layout{};
}

Layout cloneLayout(const Layout& layout)
{
    return layout; // value semantics: the copy shares nothing with the source
}

Read readFromBlock(const DetectedBlock& block, int position)
{
    Read read;
    read.id = newUuid();
    read.label = block.label ? *block.label : "Read " + std::to_string(position + 1);
    if (block.shape == "kinetic") {
        read.kind = "kinetic";
    } else if (block.shape == "spectrum") {
        read.kind = "spectrum";
    } else {
        read.kind = "endpoint";
    }
    read.wavelengthNm = block.wavelengthNm;
    read.timeSeconds = block.timeSeconds;
    read.temperatureC = block.temperatureC;
    read.values = block.values;
    const auto count = static_cast<size_t>(wellCount(block.format));
    if (read.values.size() > count) {
        read.values.resize(count);
    }
    read.flags = block.flags;
    return read;
}

Workbook touchWorkbook(const Workbook& workbook)
{
    Workbook copy = workbook;
    copy.updatedAt = nowIsoTimestamp();
    return copy;
}

QuantConfig normalizeQuantConfig(const Json& record)
{
    QuantConfig config;
    auto text = [&](const char* key) -> const std::string* {
        const Json* v = jsonMember(record, key);
        return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
    };
    if (auto* s = text("modelId"); s && std::find(modelIds.begin(), modelIds.end(), *s) != modelIds.end()) {
        config.modelId = *s;
    }
    if (auto* s = text("weighting"); s && std::find(weightingIds.begin(), weightingIds.end(), *s) != weightingIds.end()) {
        config.weighting = *s;
    }
    if (auto* s = text("primaryReadId")) {
        config.primaryReadId = *s;
    }
    if (auto* s = text("referenceReadId")) {
        config.referenceReadId = *s;
    }
    const Json* extrapolate = jsonMember(record, "extrapolationAllowed");
    config.extrapolationAllowed = extrapolate && extrapolate->is_boolean() && extrapolate->get<bool>();
    if (auto* s = text("displayUnit"); s && isKnownUnit(*s)) {
        config.displayUnit = *s;
    }
    if (const Json* mw = jsonMember(record, "molecularWeightGPerMol"); mw && mw->is_number()) {
        config.molecularWeightGPerMol = mw->get<double>();
    }
    return config;
}

std::optional<QuantConfig> quantConfigFromWorkbook(const Workbook& workbook)
{
    for (const auto& analysis : workbook.analyses) {
        if (analysis.kind == "quant") {
            return analysis.config;
        }
    }
    return std::nullopt;
}

// ---- JSON forms ----------------------------------------------------------

Json toJson(const CellFlag& flag)
{
    Json out = Json::object();
    out["well"] = flag.well;
    out["kind"] = flag.kind;
    out["raw"] = flag.raw;
    putOtherMembers(out, flag.otherMembers);
    return out;
}

Json toJson(const Read& read)
{
    Json out = Json::object();
    out["id"] = read.id;
    out["label"] = read.label;
    out["kind"] = read.kind;
    putOptional(out, "wavelengthNm", read.wavelengthNm);
    putOptional(out, "timeSeconds", read.timeSeconds);
    putOptional(out, "temperatureC", read.temperatureC);
    out["values"] = nullableList(read.values);
    out["flags"] = recordList(read.flags);
    putOtherMembers(out, read.otherMembers);
    return out;
}

Json toJson(const PlateSource& source)
{
    Json out = Json::object();
    out["fileName"] = source.fileName;
    out["fileSize"] = source.fileSize;
    out["sha256"] = source.sha256;
    out["importedAt"] = source.importedAt;
    out["parserId"] = source.parserId;
    out["parserVersion"] = source.parserVersion;
    out["rawText"] = source.rawText;
    Json region = Json::object();
    region["startRow"] = source.detectedRegion.startRow;
    region["endRow"] = source.detectedRegion.endRow;
    region["startCol"] = source.detectedRegion.startCol;
    region["endCol"] = source.detectedRegion.endCol;
    putOtherMembers(region, source.detectedRegion.otherMembers);
    out["detectedRegion"] = region;
    out["userCorrected"] = source.userCorrected;
    putOptional(out, "integrityFailure", source.integrityFailure);
    putOtherMembers(out, source.otherMembers);
    return out;
}

Json toJson(const WellSpec& spec)
{
    Json out = Json::object();
    out["role"] = spec.role;
    putOptional(out, "sampleId", spec.sampleId);
    putOptional(out, "concentration", spec.concentration);
    putOptional(out, "unit", spec.unit);
    putOptional(out, "dilutionFactor", spec.dilutionFactor);
    putOptional(out, "group", spec.group);
    if (spec.excluded) {
        out["excluded"] = true;
        if (spec.exclusion) {
            out["exclusion"] = Json{{"reason", spec.exclusion->reason}, {"at", spec.exclusion->at}};
        }
    }
    putOtherMembers(out, spec.otherMembers);
    return out;
}

Json toJson(const Layout& layout)
{
    Json out = Json::object();
    Json assignments = Json::object();
    for (const auto& [well, spec] : layout.assignments) {
        assignments[std::to_string(well)] = toJson(spec);
    }
    out["assignments"] = assignments;
    putOptional(out, "templateId", layout.templateId);
    putOtherMembers(out, layout.otherMembers);
    return out;
}

Json toJson(const InstrumentResults& results)
{
    Json out = Json::object();
    out["label"] = results.label;
    Json values = Json::array();
    for (const auto& v : results.values) {
        values.push_back(v && std::isfinite(*v) ? Json(*v) : Json());
    }
    out["values"] = std::move(values);
    putOptional(out, "decimals", results.decimals);
    putOtherMembers(out, results.otherMembers);
    return out;
}

Json toJson(const Plate& plate)
{
    Json out = Json::object();
    out["id"] = plate.id;
    out["name"] = plate.name;
    out["format"] = plate.format;
    out["reads"] = recordList(plate.reads);
    out["layout"] = toJson(plate.layout);
    out["source"] = toJson(plate.source);
    if (plate.instrumentResults) {
        out["instrumentResults"] = toJson(*plate.instrumentResults);
    }
    putOtherMembers(out, plate.otherMembers);
    return out;
}

Json toJson(const QuantConfig& config)
{
    Json out = Json::object();
    out["modelId"] = config.modelId;
    out["weighting"] = config.weighting;
    out["primaryReadId"] = nullable(config.primaryReadId);
    out["referenceReadId"] = nullable(config.referenceReadId);
    out["extrapolationAllowed"] = config.extrapolationAllowed;
    putOptional(out, "displayUnit", config.displayUnit);
    putOptional(out, "molecularWeightGPerMol", config.molecularWeightGPerMol);
    return out;
}

Json toJson(const Analysis& analysis)
{
    Json out = Json::object();
    out["id"] = analysis.id;
    out["kind"] = analysis.kind;
    out["plateId"] = analysis.plateId;
    out["readIds"] = analysis.readIds;
    Json config = Json::object();
    config["kind"] = "quant";
    const Json fields = toJson(analysis.config);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        config[it.key()] = it.value();
    }
    putOtherMembers(config, analysis.otherConfigMembers);
    out["config"] = config;
    out["engineVersion"] = analysis.engineVersion;
    putOtherMembers(out, analysis.otherMembers);
    return out;
}

Json toJson(const Workbook& workbook)
{
    Json out = Json::object();
    out["schemaVersion"] = workbook.schemaVersion;
    out["id"] = workbook.id;
    out["name"] = workbook.name;
    out["createdAt"] = workbook.createdAt;
    out["updatedAt"] = workbook.updatedAt;
    out["appVersion"] = workbook.appVersion;
    out["plates"] = recordList(workbook.plates);
    out["analyses"] = recordList(workbook.analyses);
    putOptional(out, "isDemo", workbook.isDemo);
    putOtherMembers(out, workbook.otherMembers);
    return out;
}

// ---- Reading records back -------------------------------------------------

namespace {

[[noreturn]] void bad(const std::string& path, const char* what)
{
    fail(path + " " + what);
}

const Json& requireObject(const Json& json, const std::string& path)
{
    if (!json.is_object()) {
        bad(path, "is missing or not an object.");
    }
    return json;
}

const Json& member(const Json& object, const std::string& path, const char* key)
{
    static const Json null;
    const Json* v = jsonMember(object, key);
    (void)path;
    return v ? *v : null;
}

std::string requireString(const Json& object, const std::string& path, const char* key)
{
    const Json& v = member(object, path, key);
    if (!v.is_string()) {
        bad(path + "." + key, "is missing or not a string.");
    }
    return v.get<std::string>();
}

std::string stringOr(const Json& object, const char* key, const std::string& fallback)
{
    const Json* v = jsonMember(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::optional<std::string> optionalString(const Json& object, const std::string& path, const char* key)
{
    const Json* v = jsonMember(object, key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        bad(path + "." + key, "is not a string.");
    }
    return v->get<std::string>();
}

std::optional<double> optionalNumber(const Json& object, const std::string& path, const char* key)
{
    const Json* v = jsonMember(object, key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        bad(path + "." + key, "is not a finite number.");
    }
    return v->get<double>();
}

const Json& requireArray(const Json& object, const std::string& path, const char* key)
{
    const Json& v = member(object, path, key);
    if (!v.is_array()) {
        bad(path + "." + key, "is missing or not a list.");
    }
    return v;
}

int intOr(const Json& object, const char* key, int fallback)
{
    const Json* v = jsonMember(object, key);
    if (v && v->is_number()) {
        double d = v->get<double>();
        if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0) {
            return static_cast<int>(d);
        }
    }
    return fallback;
}

std::string at(const std::string& path, size_t i)
{
    return path + "[" + std::to_string(i) + "]";
}

/// A stored model or weighting id must be one this version knows: analysing
/// with a substitute would give numbers the user never chose. An absent
/// member takes the default.
template <size_t N>
void requireKnownId(const Json& config, const std::string& path, const char* key,
                    const std::array<std::string_view, N>& known, const char* what)
{
    const Json* v = jsonMember(config, key);
    if (!v) {
        return;
    }
    if (!v->is_string()) {
        bad(path + "." + key, "is not a text.");
    }
    const std::string& id = v->get_ref<const std::string&>();
    if (std::find(known.begin(), known.end(), id) == known.end()) {
        const bool shown = id.size() <= 40 && text::isValidUtf8(id);
        fail(path + "." + key + (shown ? " \"" + id + "\"" : std::string()) + " is not a " + what
             + " this version knows.");
    }
}

} // namespace

Read readFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    requireObject(json, path);
    Read read;
    read.id = requireString(json, path, "id");
    read.label = requireString(json, path, "label");
    read.kind = stringOr(json, "kind", "endpoint");
    read.wavelengthNm = optionalNumber(json, path, "wavelengthNm");
    read.timeSeconds = optionalNumber(json, path, "timeSeconds");
    read.temperatureC = optionalNumber(json, path, "temperatureC");
    const Json& values = requireArray(json, path, "values");
    const int count = wellCount(format);
    if (values.size() > static_cast<size_t>(count)) {
        bad(path + ".values", "holds more values than the plate has wells.");
    }
    read.values.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const Json& v = values[i];
        if (v.is_null()) {
            read.values.emplace_back(std::nullopt);
        } else if (v.is_number() && std::isfinite(v.get<double>())) {
            read.values.emplace_back(v.get<double>());
        } else {
            bad(at(path + ".values", i), "is not a number or null.");
        }
    }
    if (const Json* flags = jsonMember(json, "flags"); flags && !flags->is_null()) {
        if (!flags->is_array()) {
            bad(path + ".flags", "is not a list.");
        }
        for (size_t i = 0; i < flags->size(); ++i) {
            const Json& f = (*flags)[i];
            std::string fp = at(path + ".flags", i);
            requireObject(f, fp);
            const Json& well = member(f, fp, "well");
            if (!well.is_number_integer() || well.get<long long>() < 0 || well.get<long long>() >= count) {
                bad(fp + ".well", "is not a well of the plate.");
            }
            CellFlag flag;
            flag.well = static_cast<int>(well.get<long long>());
            flag.kind = requireString(f, fp, "kind");
            if (std::find(flagKinds.begin(), flagKinds.end(), flag.kind) == flagKinds.end()) {
                bad(fp + ".kind", "is not a known flag kind.");
            }
            flag.raw = stringOr(f, "raw", "");
            flag.otherMembers = otherMembers(f, {"well", "kind", "raw"});
            read.flags.push_back(std::move(flag));
        }
    }
    read.otherMembers = otherMembers(
        json, {"id", "label", "kind", "wavelengthNm", "timeSeconds", "temperatureC", "values", "flags"});
    return read;
}

InstrumentResults instrumentResultsFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    requireObject(json, path);
    InstrumentResults results;
    results.label = stringOr(json, "label", "");
    const Json& values = requireArray(json, path, "values");
    if (values.size() > static_cast<size_t>(wellCount(format))) {
        bad(path + ".values", "holds more values than the plate has wells.");
    }
    results.values.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const Json& v = values[i];
        if (v.is_null()) {
            results.values.emplace_back(std::nullopt);
        } else if (v.is_number() && std::isfinite(v.get<double>())) {
            results.values.emplace_back(v.get<double>());
        } else {
            bad(at(path + ".values", i), "is not a number or null.");
        }
    }
    if (const Json* decimals = jsonMember(json, "decimals"); decimals && !decimals->is_null()) {
        if (!decimals->is_number_integer() || decimals->get<long long>() < 0 || decimals->get<long long>() > 30) {
            bad(path + ".decimals", "is not a count of decimals.");
        }
        results.decimals = static_cast<int>(decimals->get<long long>());
    }
    results.otherMembers = otherMembers(json, {"label", "values", "decimals"});
    return results;
}

WellSpec wellSpecFromJson(const Json& json, const std::string& path)
{
    requireObject(json, path);
    WellSpec spec;
    spec.role = requireString(json, path, "role");
    if (!isWellRole(spec.role) && spec.role != "empty") {
        bad(path + ".role", "is not a well role.");
    }
    spec.sampleId = optionalString(json, path, "sampleId");
    spec.concentration = optionalNumber(json, path, "concentration");
    spec.unit = optionalString(json, path, "unit");
    spec.dilutionFactor = optionalNumber(json, path, "dilutionFactor");
    spec.group = optionalString(json, path, "group");
    const Json* excluded = jsonMember(json, "excluded");
    spec.excluded = excluded && excluded->is_boolean() && excluded->get<bool>();
    const Json* exclusion = jsonMember(json, "exclusion");
    if (spec.excluded && exclusion && exclusion->is_object()) {
        const Json* reason = jsonMember(*exclusion, "reason");
        const Json* at = jsonMember(*exclusion, "at");
        if (reason && reason->is_string()) {
            spec.exclusion = WellExclusion{reason->get<std::string>(), at && at->is_string() ? at->get<std::string>()
                                                                                            : std::string()};
        }
    }
    spec.otherMembers = otherMembers(
        json, {"role", "sampleId", "concentration", "unit", "dilutionFactor", "group", "excluded", "exclusion"});
    return spec;
}

Layout layoutFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    requireObject(json, path);
    Layout layout;
    const Json& assignments = member(json, path, "assignments");
    if (!assignments.is_object()) {
        bad(path + ".assignments", "is missing or not an object.");
    }
    const int count = wellCount(format);
    for (const auto& [key, value] : assignments.items()) {
        bool digits = !key.empty() && key.size() <= 5 && (key.size() == 1 || key[0] != '0');
        for (char c : key) {
            digits = digits && c >= '0' && c <= '9';
        }
        int well = digits ? std::stoi(key) : -1;
        if (well < 0 || well >= count) {
            bad(path + ".assignments[\"" + key + "\"]", "is not a well of the plate.");
        }
        layout.assignments[well] = wellSpecFromJson(value, path + ".assignments[\"" + key + "\"]");
    }
    layout.templateId = optionalString(json, path, "templateId");
    layout.otherMembers = otherMembers(json, {"assignments", "templateId"});
    return layout;
}

Plate plateFromJson(const Json& json, const std::string& path)
{
    requireObject(json, path);
    Plate plate;
    plate.id = requireString(json, path, "id");
    plate.name = requireString(json, path, "name");
    const Json& format = member(json, path, "format");
    if (!format.is_number_integer() || !isPlateFormat(format.get<long long>())) {
        bad(path + ".format", "is not a plate format.");
    }
    plate.format = static_cast<int>(format.get<long long>());
    const Json& reads = requireArray(json, path, "reads");
    for (size_t i = 0; i < reads.size(); ++i) {
        plate.reads.push_back(readFromJson(reads[i], plate.format, at(path + ".reads", i)));
    }
    plate.layout = layoutFromJson(member(json, path, "layout"), plate.format, path + ".layout");
    const std::string sp = path + ".source";
    const Json& source = requireObject(member(json, path, "source"), sp);
    plate.source.fileName = requireString(source, sp, "fileName");
    plate.source.fileSize = optionalNumber(source, sp, "fileSize").value_or(0);
    plate.source.sha256 = requireString(source, sp, "sha256");
    plate.source.importedAt = stringOr(source, "importedAt", "");
    plate.source.parserId = stringOr(source, "parserId", "");
    plate.source.parserVersion = stringOr(source, "parserVersion", "");
    plate.source.rawText = requireString(source, sp, "rawText");
    if (const Json* region = jsonMember(source, "detectedRegion"); region && region->is_object()) {
        plate.source.detectedRegion = {intOr(*region, "startRow", 0), intOr(*region, "endRow", 0),
                                       intOr(*region, "startCol", 0), intOr(*region, "endCol", 0),
                                       otherMembers(*region, {"startRow", "endRow", "startCol", "endCol"})};
    }
    const Json* corrected = jsonMember(source, "userCorrected");
    plate.source.userCorrected = corrected && corrected->is_boolean() && corrected->get<bool>();
    plate.source.integrityFailure = optionalString(source, sp, "integrityFailure");
    plate.source.otherMembers =
        otherMembers(source, {"fileName", "fileSize", "sha256", "importedAt", "parserId", "parserVersion", "rawText",
                              "detectedRegion", "userCorrected", "integrityFailure"});
    if (const Json* results = jsonMember(json, "instrumentResults"); results && !results->is_null()) {
        plate.instrumentResults = instrumentResultsFromJson(*results, plate.format, path + ".instrumentResults");
    }
    plate.otherMembers =
        otherMembers(json, {"id", "name", "format", "reads", "layout", "source", "instrumentResults"});
    return plate;
}

Workbook workbookFromJson(const Json& json)
{
    const std::string path = "workbook";
    requireObject(json, path);
    Workbook wb;
    wb.schemaVersion = intOr(json, "schemaVersion", 1);
    wb.id = requireString(json, path, "id");
    if (wb.id.empty()) {
        bad(path + ".id", "is empty.");
    }
    wb.name = requireString(json, path, "name");
    wb.createdAt = stringOr(json, "createdAt", "");
    wb.updatedAt = requireString(json, path, "updatedAt");
    wb.appVersion = stringOr(json, "appVersion", "");
    const Json& plates = requireArray(json, path, "plates");
    for (size_t i = 0; i < plates.size(); ++i) {
        wb.plates.push_back(plateFromJson(plates[i], at("plates", i)));
    }
    const Json& analyses = requireArray(json, path, "analyses");
    for (size_t i = 0; i < analyses.size(); ++i) {
        const Json& a = analyses[i];
        requireObject(a, at("analyses", i));
        Analysis analysis;
        analysis.id = stringOr(a, "id", "");
        analysis.kind = stringOr(a, "kind", "");
        analysis.plateId = stringOr(a, "plateId", "");
        if (const Json* ids = jsonMember(a, "readIds"); ids && ids->is_array()) {
            for (const auto& id : *ids) {
                if (id.is_string()) {
                    analysis.readIds.push_back(id.get<std::string>());
                }
            }
        }
        if (const Json* config = jsonMember(a, "config")) {
            requireKnownId(*config, at("analyses", i) + ".config", "modelId", modelIds, "model");
            requireKnownId(*config, at("analyses", i) + ".config", "weighting", weightingIds, "weighting");
            analysis.config = normalizeQuantConfig(*config);
            analysis.otherConfigMembers =
                otherMembers(*config, {"kind", "modelId", "weighting", "primaryReadId", "referenceReadId",
                                       "extrapolationAllowed", "displayUnit", "molecularWeightGPerMol"});
        }
        analysis.engineVersion = stringOr(a, "engineVersion", "");
        analysis.otherMembers = otherMembers(a, {"id", "kind", "plateId", "readIds", "config", "engineVersion"});
        wb.analyses.push_back(std::move(analysis));
    }
    if (const Json* demo = jsonMember(json, "isDemo"); demo && demo->is_boolean()) {
        wb.isDemo = demo->get<bool>();
    }
    wb.otherMembers = otherMembers(json, {"schemaVersion", "id", "name", "createdAt", "updatedAt", "appVersion",
                                          "plates", "analyses", "isDemo"});
    return wb;
}

} // namespace kestrine
