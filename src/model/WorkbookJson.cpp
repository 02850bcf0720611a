/*
 * Turns workbook records into JSON and back. Writing goes from a record's toJson down to its
 * children; reading goes down from workbookFromJson and carries a path text for the error
 * messages. Both directions name members through the shared key structs, and what a `known` list
 * lacks travels in the record's other members. Members the records depend on stop the read when
 * they are wrong, while lesser ones fall back to a default. A plate's format is read before its
 * reads, layout and results, because their sizes are checked against it.
 */
#include "model/WorkbookJson.h"

#include "model/Units.h"
#include "model/Workbook.h"
#include "util/Error.h"
#include "util/JsonRead.h"
#include "util/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace kestrine {

using namespace jsonread;

namespace {

// The array length follows from the number of arguments, so adding a key to a list needs no count
// to be changed with it.
template <class... Keys>
constexpr std::array<std::string_view, sizeof...(Keys)> keyList(Keys... keys)
{
    return {keys...};
}

// One key list per record. Each member's name is written here once; the
// writer and the reader name members through it, and `known` is what a record
// read back recognises: every other member is kept in its `otherMembers`.

struct FlagKeys {
    static constexpr const char *well = "well", *kind = "kind", *raw = "raw";
    // A key that is read but left out of `known` would be kept a second time among the other
    // members.
    static constexpr auto known = keyList(well, kind, raw);
};

struct ReadKeys {
    static constexpr const char *id = "id", *label = "label", *kind = "kind", *wavelengthNm = "wavelengthNm",
                                *timeSeconds = "timeSeconds", *temperatureC = "temperatureC", *values = "values",
                                *flags = "flags";
    static constexpr auto known = keyList(id, label, kind, wavelengthNm, timeSeconds, temperatureC, values, flags);
};

// A region has no toJson of its own; it is written and read inside the plate source, with its own
// unknown members.
struct RegionKeys {
    static constexpr const char *startRow = "startRow", *endRow = "endRow", *startCol = "startCol", *endCol = "endCol";
    static constexpr auto known = keyList(startRow, endRow, startCol, endCol);
};

struct SourceKeys {
    static constexpr const char *fileName = "fileName", *fileSize = "fileSize", *sha256 = "sha256",
                                *importedAt = "importedAt", *parserId = "parserId", *parserVersion = "parserVersion",
                                *rawText = "rawText", *detectedRegion = "detectedRegion",
                                *userCorrected = "userCorrected", *integrityFailure = "integrityFailure";
    static constexpr auto known = keyList(fileName, fileSize, sha256, importedAt, parserId, parserVersion, rawText,
                                          detectedRegion, userCorrected, integrityFailure);
};

struct SpecKeys {
    static constexpr const char *role = "role", *sampleId = "sampleId", *concentration = "concentration",
                                *unit = "unit", *dilutionFactor = "dilutionFactor", *group = "group",
                                *excluded = "excluded", *exclusion = "exclusion", *reason = "reason", *at = "at";
    // `reason` and `at` belong to the nested exclusion object, so they are left out here; directly
    // on a well they count as unknown members.
    static constexpr auto known = keyList(role, sampleId, concentration, unit, dilutionFactor, group, excluded,
                                          exclusion);
};

struct LayoutKeys {
    static constexpr const char *assignments = "assignments", *templateId = "templateId";
    static constexpr auto known = keyList(assignments, templateId);
};

struct ResultsKeys {
    static constexpr const char *label = "label", *values = "values", *decimals = "decimals", *readLabel = "readLabel",
                                *modelId = "modelId";
    static constexpr auto known = keyList(label, values, decimals, readLabel, modelId);
};

struct PlateKeys {
    static constexpr const char *id = "id", *name = "name", *format = "format", *reads = "reads", *layout = "layout",
                                *source = "source", *instrumentResults = "instrumentResults";
    static constexpr auto known = keyList(id, name, format, reads, layout, source, instrumentResults);
};

/// The members of an analysis's config: its kind, then the settings QuantConfig holds.
struct ConfigKeys {
    static constexpr const char *kind = "kind", *modelId = "modelId", *weighting = "weighting",
                                *primaryReadId = "primaryReadId", *referenceReadId = "referenceReadId",
                                *extrapolationAllowed = "extrapolationAllowed", *displayUnit = "displayUnit",
                                *molecularWeightGPerMol = "molecularWeightGPerMol";
    // `kind` is listed although QuantConfig has no such field: the analysis writes it itself, and
    // listing it keeps it out of otherConfigMembers.
    static constexpr auto known = keyList(kind, modelId, weighting, primaryReadId, referenceReadId,
                                          extrapolationAllowed, displayUnit, molecularWeightGPerMol);
};

struct AnalysisKeys {
    static constexpr const char *id = "id", *kind = "kind", *plateId = "plateId", *readIds = "readIds",
                                *config = "config", *engineVersion = "engineVersion";
    static constexpr auto known = keyList(id, kind, plateId, readIds, config, engineVersion);
};

struct WorkbookKeys {
    static constexpr const char *schemaVersion = "schemaVersion", *id = "id", *name = "name", *createdAt = "createdAt",
                                *updatedAt = "updatedAt", *appVersion = "appVersion", *plates = "plates",
                                *analyses = "analyses", *isDemo = "isDemo", *integrityFailure = "integrityFailure";
    static constexpr auto known = keyList(schemaVersion, id, name, createdAt, updatedAt, appVersion, plates, analyses,
                                          isDemo, integrityFailure);
};

} // namespace

// ---- JSON forms ----------------------------------------------------------

Json toJson(const CellFlag& flag)
{
    using K = FlagKeys;
    Json out = Json::object();
    out[K::well] = flag.well;
    out[K::kind] = flag.kind;
    out[K::raw] = flag.raw;
    putOtherMembers(out, flag.otherMembers);
    return out;
}

Json toJson(const Read& read)
{
    using K = ReadKeys;
    Json out = Json::object();
    out[K::id] = read.id;
    out[K::label] = read.label;
    out[K::kind] = read.kind;
    putOptional(out, K::wavelengthNm, read.wavelengthNm);
    putOptional(out, K::timeSeconds, read.timeSeconds);
    putOptional(out, K::temperatureC, read.temperatureC);
    out[K::values] = nullableList(read.values);
    out[K::flags] = recordList(read.flags);
    putOtherMembers(out, read.otherMembers);
    return out;
}

Json toJson(const PlateSource& source)
{
    using K = SourceKeys;
    using R = RegionKeys;
    Json out = Json::object();
    out[K::fileName] = source.fileName;
    out[K::fileSize] = source.fileSize;
    out[K::sha256] = source.sha256;
    out[K::importedAt] = source.importedAt;
    out[K::parserId] = source.parserId;
    out[K::parserVersion] = source.parserVersion;
    out[K::rawText] = source.rawText;
    // The region is a nested object, so its unknown members go into it and not into the source.
    Json region = Json::object();
    region[R::startRow] = source.detectedRegion.startRow;
    region[R::endRow] = source.detectedRegion.endRow;
    region[R::startCol] = source.detectedRegion.startCol;
    region[R::endCol] = source.detectedRegion.endCol;
    putOtherMembers(region, source.detectedRegion.otherMembers);
    out[K::detectedRegion] = region;
    out[K::userCorrected] = source.userCorrected;
    putOptional(out, K::integrityFailure, source.integrityFailure);
    putOtherMembers(out, source.otherMembers);
    return out;
}

Json toJson(const WellSpec& spec)
{
    using K = SpecKeys;
    Json out = Json::object();
    out[K::role] = spec.role;
    putOptional(out, K::sampleId, spec.sampleId);
    putOptional(out, K::concentration, spec.concentration);
    putOptional(out, K::unit, spec.unit);
    putOptional(out, K::dilutionFactor, spec.dilutionFactor);
    putOptional(out, K::group, spec.group);
    // An exclusion held by a well that is not excluded is not written, just as wellSpecFromJson
    // passes over one it finds there.
    if (spec.excluded) {
        out[K::excluded] = true;
        if (spec.exclusion) {
            out[K::exclusion] = Json{{K::reason, spec.exclusion->reason}, {K::at, spec.exclusion->at}};
        }
    }
    putOtherMembers(out, spec.otherMembers);
    return out;
}

Json toJson(const Layout& layout)
{
    using K = LayoutKeys;
    Json out = Json::object();
    Json assignments = Json::object();
    for (const auto& [well, spec] : layout.assignments) {
        // JSON object keys are texts, so well 7 is written as "7", without padding. layoutFromJson
        // accepts that one form only.
        assignments[std::to_string(well)] = toJson(spec);
    }
    out[K::assignments] = assignments;
    putOptional(out, K::templateId, layout.templateId);
    putOtherMembers(out, layout.otherMembers);
    return out;
}

Json toJson(const InstrumentResults& results)
{
    using K = ResultsKeys;
    Json out = Json::object();
    out[K::label] = results.label;
    Json values = Json::array();
    for (const auto& v : results.values) {
        // JSON has no NaN or infinity, so both are written as null. The null keeps the place,
        // because a value's position is its well: 1.5, NaN, 2 becomes 1.5, null, 2.
        values.push_back(v && std::isfinite(*v) ? Json(*v) : Json());
    }
    out[K::values] = std::move(values);
    putOptional(out, K::decimals, results.decimals);
    putOptional(out, K::readLabel, results.readLabel);
    putOptional(out, K::modelId, results.modelId);
    putOtherMembers(out, results.otherMembers);
    return out;
}

Json toJson(const Plate& plate)
{
    using K = PlateKeys;
    Json out = Json::object();
    out[K::id] = plate.id;
    out[K::name] = plate.name;
    out[K::format] = plate.format;
    out[K::reads] = recordList(plate.reads);
    out[K::layout] = toJson(plate.layout);
    out[K::source] = toJson(plate.source);
    // A plate without results gets no member at all; plateFromJson treats a missing member and a
    // null alike.
    if (plate.instrumentResults) {
        out[K::instrumentResults] = toJson(*plate.instrumentResults);
    }
    putOtherMembers(out, plate.otherMembers);
    return out;
}

// Gives the settings alone. The `kind` that stands beside them in a file is added by the overload
// for an analysis.
Json toJson(const QuantConfig& config)
{
    using K = ConfigKeys;
    Json out = Json::object();
    out[K::modelId] = config.modelId;
    out[K::weighting] = config.weighting;
    // An unset read id is written as null, and normalizeQuantConfig passes over a null, so it
    // reads back as unset.
    out[K::primaryReadId] = nullable(config.primaryReadId);
    out[K::referenceReadId] = nullable(config.referenceReadId);
    out[K::extrapolationAllowed] = config.extrapolationAllowed;
    putOptional(out, K::displayUnit, config.displayUnit);
    putOptional(out, K::molecularWeightGPerMol, config.molecularWeightGPerMol);
    return out;
}

Json toJson(const Analysis& analysis)
{
    using K = AnalysisKeys;
    Json out = Json::object();
    out[K::id] = analysis.id;
    out[K::kind] = analysis.kind;
    out[K::plateId] = analysis.plateId;
    out[K::readIds] = analysis.readIds;
    // The config object is put together from three sources: the fixed kind, the settings from the
    // QuantConfig overload, copied member by member, and the unknown members kept from reading.
    Json config = Json::object();
    config[ConfigKeys::kind] = "quant";
    const Json fields = toJson(analysis.config);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        config[it.key()] = it.value();
    }
    putOtherMembers(config, analysis.otherConfigMembers);
    out[K::config] = config;
    out[K::engineVersion] = analysis.engineVersion;
    putOtherMembers(out, analysis.otherMembers);
    return out;
}

Json toJson(const Workbook& workbook)
{
    using K = WorkbookKeys;
    Json out = Json::object();
    out[K::schemaVersion] = workbook.schemaVersion;
    out[K::id] = workbook.id;
    out[K::name] = workbook.name;
    out[K::createdAt] = workbook.createdAt;
    out[K::updatedAt] = workbook.updatedAt;
    out[K::appVersion] = workbook.appVersion;
    out[K::plates] = recordList(workbook.plates);
    out[K::analyses] = recordList(workbook.analyses);
    putOptional(out, K::isDemo, workbook.isDemo);
    putOptional(out, K::integrityFailure, workbook.integrityFailure);
    putOtherMembers(out, workbook.otherMembers);
    return out;
}

// ---- Reading records back -------------------------------------------------

QuantConfig normalizeQuantConfig(const Json& record)
{
    using K = ConfigKeys;
    // Begins with the defaults and replaces a setting only when the stored member has the right
    // type and, for the ids and the unit, a recognised value. Anything else is passed over without
    // an error; the strict check of the ids is requireKnownId, which analysisFromJson runs
    // beforehand.
    QuantConfig config;
    // Returns a pointer into `record`, or null when the member is missing or not a text, so a text
    // is copied only once it has been accepted.
    auto text = [&](const char* key) -> const std::string* {
        const Json* v = jsonMember(record, key);
        return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
    };
    // An unrecognised model such as "cubic" leaves the default "linear" in place.
    if (auto* s = text(K::modelId); s && std::find(modelIds.begin(), modelIds.end(), *s) != modelIds.end()) {
        config.modelId = *s;
    }
    if (auto* s = text(K::weighting);
        s && std::find(weightingIds.begin(), weightingIds.end(), *s) != weightingIds.end()) {
        config.weighting = *s;
    }
    if (auto* s = text(K::primaryReadId)) {
        config.primaryReadId = *s;
    }
    if (auto* s = text(K::referenceReadId)) {
        config.referenceReadId = *s;
    }
    const Json* extrapolate = jsonMember(record, K::extrapolationAllowed);
    // Only a JSON true switches extrapolation on; the number 1 or the text "true" reads as false.
    config.extrapolationAllowed = extrapolate && extrapolate->is_boolean() && extrapolate->get<bool>();
    // A unit that isKnownUnit does not list is dropped, which leaves the display unit unset.
    if (auto* s = text(K::displayUnit); s && isKnownUnit(*s)) {
        config.displayUnit = *s;
    }
    // The sign is not looked at here: zero and negative weights are refused by checkWeight when a
    // conversion between mass and molar units uses them.
    if (const Json* mw = jsonMember(record, K::molecularWeightGPerMol); mw && mw->is_number()) {
        config.molecularWeightGPerMol = mw->get<double>();
    }
    return config;
}

namespace {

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
    // A null is not a text either, so only leaving the member out gives the default.
    if (!v->is_string()) {
        bad(path + "." + key, "is not a text.");
    }
    const std::string& id = v->get_ref<const std::string&>();
    if (std::find(known.begin(), known.end(), id) == known.end()) {
        // The id is quoted only when it has at most 40 bytes and is valid UTF-8, which keeps the
        // message short and printable. A short one reads like: config.modelId "cubic" is not a
        // model this version knows.
        const bool shown = id.size() <= 40 && text::isValidUtf8(id);
        fail(path + "." + key + (shown ? " \"" + id + "\"" : std::string()) + " is not a " + what
             + " this version knows.");
    }
}

// `wells` is the plate's well count, and `fp` the path of this flag for the messages.
CellFlag flagFromJson(const Json& f, int wells, const std::string& fp)
{
    using K = FlagKeys;
    requireObject(f, fp);
    const Json& well = member(f, K::well);
    // The type is tested first, because the number is fetched only from an integer. The range is
    // compared as long long, before the cast to int, so a large number cannot wrap round to a
    // valid well. With 96 wells, 95 passes and 96 does not.
    if (!well.is_number_integer() || well.get<long long>() < 0 || well.get<long long>() >= wells) {
        bad(fp + "." + K::well, "is not a well of the plate.");
    }
    CellFlag flag;
    flag.well = static_cast<int>(well.get<long long>());
    flag.kind = requireString(f, fp, K::kind);
    if (std::find(flagKinds.begin(), flagKinds.end(), flag.kind) == flagKinds.end()) {
        bad(fp + "." + K::kind, "is not a known flag kind.");
    }
    flag.raw = stringOr(f, K::raw, "");
    flag.otherMembers = otherMembers(f, K::known);
    return flag;
}

// The file name, digest and raw text must be there; the import time and the parser's id and
// version may be missing and then read as empty texts.
PlateSource sourceFromJson(const Json& json, const std::string& sp)
{
    using K = SourceKeys;
    using R = RegionKeys;
    const Json& source = requireObject(json, sp);
    PlateSource out;
    out.fileName = requireString(source, sp, K::fileName);
    out.fileSize = optionalNumber(source, sp, K::fileSize).value_or(0);
    out.sha256 = requireString(source, sp, K::sha256);
    out.importedAt = stringOr(source, K::importedAt, "");
    out.parserId = stringOr(source, K::parserId, "");
    out.parserVersion = stringOr(source, K::parserVersion, "");
    out.rawText = requireString(source, sp, K::rawText);
    // A region that is missing or not an object leaves all four bounds at 0 and does not stop the
    // read.
    if (const Json* region = jsonMember(source, K::detectedRegion); region && region->is_object()) {
        // The braces fill DetectedRegion in the order its fields are declared. Reordering its
        // bounds would swap values without a compile error, since all four are ints.
        out.detectedRegion = {intOr(*region, R::startRow, 0), intOr(*region, R::endRow, 0),
                              intOr(*region, R::startCol, 0), intOr(*region, R::endCol, 0),
                              otherMembers(*region, R::known)};
    }
    const Json* corrected = jsonMember(source, K::userCorrected);
    out.userCorrected = corrected && corrected->is_boolean() && corrected->get<bool>();
    out.integrityFailure = optionalString(source, sp, K::integrityFailure);
    out.otherMembers = otherMembers(source, K::known);
    return out;
}

// More lenient than the plate reader: missing texts become empty and read ids that are not texts
// are skipped. An analysis that is not an object, or a model or weighting id that is not
// recognised, still stops the read.
Analysis analysisFromJson(const Json& a, const std::string& path)
{
    using K = AnalysisKeys;
    requireObject(a, path);
    Analysis analysis;
    analysis.id = stringOr(a, K::id, "");
    analysis.kind = stringOr(a, K::kind, "");
    analysis.plateId = stringOr(a, K::plateId, "");
    if (const Json* ids = jsonMember(a, K::readIds); ids && ids->is_array()) {
        for (const auto& id : *ids) {
            if (id.is_string()) {
                analysis.readIds.push_back(id.get<std::string>());
            }
        }
    }
    if (const Json* config = jsonMember(a, K::config)) {
        const std::string cp = path + "." + K::config;
        // Both checks must come before normalizeQuantConfig, which would silently put the default
        // in place of an unknown id.
        requireKnownId(*config, cp, ConfigKeys::modelId, modelIds, "model");
        requireKnownId(*config, cp, ConfigKeys::weighting, weightingIds, "weighting");
        analysis.config = normalizeQuantConfig(*config);
        // Kept apart from the analysis's own unknown members, because toJson has to put them back
        // inside the config object.
        analysis.otherConfigMembers = otherMembers(*config, ConfigKeys::known);
    }
    analysis.engineVersion = stringOr(a, K::engineVersion, "");
    analysis.otherMembers = otherMembers(a, K::known);
    return analysis;
}

// Plates and reads are found by their ids (the digests of a file, the
// analysis's reads, the active plate), so no two of a list may share one.
template <class Record>
void requireDistinctIds(const std::vector<Record>& records, const std::string& path)
{
    // Maps each id to the index of its first record. The keys are views into the records' own ids,
    // so no copies are made and the records must not change while the map lives.
    std::unordered_map<std::string_view, size_t> first;
    first.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // emplace leaves an existing entry alone, so a repeat gets back the earlier index and the
        // message can name both places. For the ids a, b, a it fails at index 2 and points to
        // index 0.
        const auto [earlier, isNew] = first.emplace(records[i].id, i);
        if (!isNew) {
            fail(at(path, i) + ".id repeats the id of " + at(path, earlier->second) + ".");
        }
    }
}

} // namespace

// Needs the plate's format, because the values are bounded by its well count and each flag must
// name one of its wells.
Read readFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    using K = ReadKeys;
    requireObject(json, path);
    Read read;
    read.id = requireString(json, path, K::id);
    read.label = requireString(json, path, K::label);
    read.kind = stringOr(json, K::kind, "endpoint");
    read.wavelengthNm = optionalNumber(json, path, K::wavelengthNm);
    read.timeSeconds = optionalNumber(json, path, K::timeSeconds);
    read.temperatureC = optionalNumber(json, path, K::temperatureC);
    const Json& values = requireArray(json, path, K::values);
    const int count = wellCount(format);
    // Only a surplus is refused. A shorter list is accepted as it stands, and readValue gives none
    // for the wells past its end.
    if (values.size() > static_cast<size_t>(count)) {
        bad(path + "." + K::values, "holds more values than the plate has wells.");
    }
    read.values = numbersOrNull(values, path + "." + K::values);
    // A missing or null flag list means no flags; anything else that is not a list is an error.
    if (const Json* flags = jsonMember(json, K::flags); flags && !flags->is_null()) {
        if (!flags->is_array()) {
            bad(path + "." + K::flags, "is not a list.");
        }
        for (size_t i = 0; i < flags->size(); ++i) {
            read.flags.push_back(flagFromJson((*flags)[i], count, at(path + "." + K::flags, i)));
        }
    }
    read.otherMembers = otherMembers(json, K::known);
    return read;
}

// Its values follow the same bound as those of a read, at most one per well, but the label may be
// missing and is then empty.
InstrumentResults instrumentResultsFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    using K = ResultsKeys;
    requireObject(json, path);
    InstrumentResults results;
    results.label = stringOr(json, K::label, "");
    const Json& values = requireArray(json, path, K::values);
    if (values.size() > static_cast<size_t>(wellCount(format))) {
        bad(path + "." + K::values, "holds more values than the plate has wells.");
    }
    results.values = numbersOrNull(values, path + "." + K::values);
    if (const Json* decimals = jsonMember(json, K::decimals); decimals && !decimals->is_null()) {
        // 0 to 30 are accepted, both ends included. As with a flag's well, the type is tested
        // before the number is fetched, and the range before it is narrowed to int.
        if (!decimals->is_number_integer() || decimals->get<long long>() < 0 || decimals->get<long long>() > 30) {
            bad(path + "." + K::decimals, "is not a count of decimals.");
        }
        results.decimals = static_cast<int>(decimals->get<long long>());
    }
    results.readLabel = optionalString(json, path, K::readLabel);
    results.modelId = optionalString(json, path, K::modelId);
    results.otherMembers = otherMembers(json, K::known);
    return results;
}

WellSpec wellSpecFromJson(const Json& json, const std::string& path)
{
    using K = SpecKeys;
    requireObject(json, path);
    WellSpec spec;
    spec.role = requireString(json, path, K::role);
    // "empty" is not among wellRoles, so isWellRole refuses it and it has to be allowed here by
    // name.
    if (!isWellRole(spec.role) && spec.role != "empty") {
        bad(path + "." + K::role, "is not a well role.");
    }
    spec.sampleId = optionalString(json, path, K::sampleId);
    spec.concentration = optionalNumber(json, path, K::concentration);
    spec.unit = optionalString(json, path, K::unit);
    spec.dilutionFactor = optionalNumber(json, path, K::dilutionFactor);
    spec.group = optionalString(json, path, K::group);
    const Json* excluded = jsonMember(json, K::excluded);
    // Only a JSON true excludes a well, so a member of another type leaves it included.
    spec.excluded = excluded && excluded->is_boolean() && excluded->get<bool>();
    // The reason is read only with the flag: one left behind by a build that
    // knew nothing of it, on a well it has included again, is dropped.
    const Json* exclusion = jsonMember(json, K::exclusion);
    if (spec.excluded && exclusion && exclusion->is_object()) {
        const Json* reason = jsonMember(*exclusion, K::reason);
        const Json* at = jsonMember(*exclusion, K::at);
        // An exclusion without a text reason is dropped while the well itself stays excluded. A
        // missing time does not cost the reason; it reads as an empty text.
        if (reason && reason->is_string()) {
            spec.exclusion = WellExclusion{reason->get<std::string>(),
                                           at && at->is_string() ? at->get<std::string>() : std::string()};
        }
    }
    // `exclusion` is in the known list, so one that was dropped above does not return through the
    // other members on the next save.
    spec.otherMembers = otherMembers(json, K::known);
    return spec;
}

// Builds the map of wells from an object whose member names are well indices. The file may list
// them in any order, since std::map sorts them.
Layout layoutFromJson(const Json& json, PlateFormat format, const std::string& path)
{
    using K = LayoutKeys;
    requireObject(json, path);
    Layout layout;
    const Json& assignments = member(json, K::assignments);
    if (!assignments.is_object()) {
        bad(path + "." + K::assignments, "is missing or not an object.");
    }
    const int count = wellCount(format);
    for (const auto& [key, value] : assignments.items()) {
        // Accepts just the form toJson writes: "7" passes, while "07", "+7" and an empty key do
        // not. If "07" were let in, it would name the same well as "7" and one assignment would
        // overwrite the other. The limit of five digits keeps std::stoi within int, as the largest
        // key is 99999.
        bool digits = !key.empty() && key.size() <= 5 && (key.size() == 1 || key[0] != '0');
        for (char c : key) {
            digits = digits && c >= '0' && c <= '9';
        }
        // A malformed key becomes -1, so the single range check below refuses it together with
        // wells beyond the plate. std::stoi runs only on digits, where it cannot throw.
        int well = digits ? std::stoi(key) : -1;
        const std::string wellPath = path + "." + K::assignments + "[\"" + key + "\"]";
        if (well < 0 || well >= count) {
            bad(wellPath, "is not a well of the plate.");
        }
        layout.assignments[well] = wellSpecFromJson(value, wellPath);
    }
    layout.templateId = optionalString(json, path, K::templateId);
    layout.otherMembers = otherMembers(json, K::known);
    return layout;
}

// Reads the parts in the order they depend on each other and stops at the first one that is
// refused, so no half-read plate is returned.
Plate plateFromJson(const Json& json, const std::string& path)
{
    using K = PlateKeys;
    requireObject(json, path);
    Plate plate;
    plate.id = requireString(json, path, K::id);
    plate.name = requireString(json, path, K::name);
    const Json& format = member(json, K::format);
    // The format must be settled here, before anything below uses it: wellCount of it bounds the
    // values, flags, results and layout keys.
    if (!format.is_number_integer() || !isPlateFormat(format.get<long long>())) {
        bad(path + "." + K::format, "is not a plate format.");
    }
    plate.format = static_cast<int>(format.get<long long>());
    const Json& reads = requireArray(json, path, K::reads);
    for (size_t i = 0; i < reads.size(); ++i) {
        plate.reads.push_back(readFromJson(reads[i], plate.format, at(path + "." + K::reads, i)));
    }
    // The ids are compared within this plate only; reads of two different plates are not compared
    // with each other.
    requireDistinctIds(plate.reads, path + "." + K::reads);
    plate.layout = layoutFromJson(member(json, K::layout), plate.format, path + "." + K::layout);
    plate.source = sourceFromJson(member(json, K::source), path + "." + K::source);
    // Missing and null both mean that the plate has no instrument results; any other value has to
    // be a full record.
    if (const Json* results = jsonMember(json, K::instrumentResults); results && !results->is_null()) {
        plate.instrumentResults = instrumentResultsFromJson(*results, plate.format, path + "." + K::instrumentResults);
    }
    plate.otherMembers = otherMembers(json, K::known);
    return plate;
}

// The entry point for a whole workbook. It returns a complete record or none, because a refused
// member anywhere below ends the read.
Workbook workbookFromJson(const Json& json)
{
    using K = WorkbookKeys;
    const std::string path = "workbook";
    requireObject(json, path);
    Workbook wb;
    // A workbook that states no schema version reads as version 1, the same default the record
    // has.
    wb.schemaVersion = intOr(json, K::schemaVersion, 1);
    wb.id = requireString(json, path, K::id);
    // The member must be present and also hold something, since an empty text would still count as
    // a text.
    if (wb.id.empty()) {
        bad(path + "." + K::id, "is empty.");
    }
    wb.name = requireString(json, path, K::name);
    wb.createdAt = stringOr(json, K::createdAt, "");
    wb.updatedAt = requireString(json, path, K::updatedAt);
    wb.appVersion = stringOr(json, K::appVersion, "");
    const Json& plates = requireArray(json, path, K::plates);
    for (size_t i = 0; i < plates.size(); ++i) {
        // The path of a plate starts at the list's own name and not at "workbook", so messages
        // from inside a plate are shorter than those about top-level members.
        wb.plates.push_back(plateFromJson(plates[i], at(K::plates, i)));
    }
    // Done once all plates are read, so a plate that is itself malformed is reported before a
    // repeated id.
    requireDistinctIds(wb.plates, K::plates);
    const Json& analyses = requireArray(json, path, K::analyses);
    for (size_t i = 0; i < analyses.size(); ++i) {
        // Analyses get no check for distinct ids: an id may be missing there and then reads as an
        // empty text.
        wb.analyses.push_back(analysisFromJson(analyses[i], at(K::analyses, i)));
    }
    // Stays unset unless the file holds a boolean, which keeps "not stated" apart from a stated
    // false.
    if (const Json* demo = jsonMember(json, K::isDemo); demo && demo->is_boolean()) {
        wb.isDemo = demo->get<bool>();
    }
    wb.integrityFailure = optionalString(json, path, K::integrityFailure);
    wb.otherMembers = otherMembers(json, K::known);
    return wb;
}

} // namespace kestrine
