/*
 * Refuses a parsed workbook whose texts or read values are too large, failing with a sentence that
 * names the member or plate. Members outside the plates array are walked first, then each plate
 * with a fresh Walk, so its text total covers that plate alone. A walk stops at the first
 * oversized text or member name; the plate's total and its count of read values are compared after
 * the walk.
 */
#include "persistence/WorkbookBounds.h"

#include "util/Error.h"

#include <cstdio>
#include <string>

namespace kestrine {

namespace {

std::string mebibytes(size_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / double(1 << 20));
    return text;
}

// The shift drops any fraction, so this is for caps of whole mebibytes: 1,572,864 bytes give "1
// MiB" here but "1.5 MiB" from mebibytes().
std::string capText(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

struct Walk {
    // Bytes of the string values and member names seen so far; numbers, booleans and nulls add
    // nothing.
    size_t plateText = 0;

    /// Checks every text under `value` (at `path`); adds its bytes up.
    void visit(const Json& value, const std::string& path, bool rawText)
    {
        if (value.is_string()) {
            const size_t size = value.get_ref<const std::string&>().size();
            const size_t cap = rawText ? kMaxRawTextBytes : kMaxTextMemberBytes;
            if (size > cap) {
                fail("The member " + path + " of this file holds " + mebibytes(size) + " of text, more than the "
                     + capText(cap) + " such a member may hold; cannot open this file.");
            }
            plateText += size;
        } else if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (it.key().size() > kMaxTextMemberBytes) {
                    fail("A member name under " + path + " of this file is longer than " + capText(kMaxTextMemberBytes)
                         + "; cannot open this file.");
                }
                plateText += it.key().size();
                // The raw text cap applies only to a rawText member whose parent path ends in
                // ".source", as in workbook.plates[0].source.rawText. The length is tested first
                // because size() - 7 would wrap around on a shorter path.
                visit(it.value(), path + "." + it.key(),
                      path.size() > 7 && it.key() == "rawText" && path.compare(path.size() - 7, 7, ".source") == 0);
            }
        } else if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i].is_string() || value[i].is_structured()) { // numbers hold no text
                    visit(value[i], path + "[" + std::to_string(i) + "]", false);
                }
            }
        }
    }
};

std::string plateName(const Json& plate, size_t index)
{
    const Json* name = jsonMember(plate, "name");
    // A name that is missing, not a string or over 200 bytes gives way to the position counted
    // from one, so index 0 reads as Plate 1.
    if (name && name->is_string() && name->get_ref<const std::string&>().size() <= 200) {
        return "\"" + name->get<std::string>() + "\"";
    }
    return std::to_string(index + 1);
}

} // namespace

void checkWorkbookBounds(const Json& workbook)
{
    if (!workbook.is_object()) {
        return; // the record check says what is wrong
    }
    for (auto it = workbook.begin(); it != workbook.end(); ++it) {
        if (it.key() == "plates" && it.value().is_array()) {
            // The plates are walked one by one below; a plates member that is not an array is
            // walked here like any other.
            continue;
        }
        // The sum is not read afterwards: outside the plates, only the caps on single texts and
        // member names apply.
        Walk walk;
        walk.visit(it.value(), "workbook." + it.key(), false);
    }
    const Json* plates = jsonMember(workbook, "plates");
    if (!plates || !plates->is_array()) {
        return;
    }
    for (size_t p = 0; p < plates->size(); ++p) {
        const Json& plate = (*plates)[p];
        const std::string path = "workbook.plates[" + std::to_string(p) + "]";
        Walk walk;
        walk.visit(plate, path, false);
        if (walk.plateText > kMaxPlateTextBytes) {
            fail("Plate " + plateName(plate, p) + " of this file holds " + mebibytes(walk.plateText)
                 + " of text, more than the " + capText(kMaxPlateTextBytes)
                 + " a plate may hold; cannot open this file.");
        }
        // Entries are added up over all reads of the plate, whatever their type: three reads of
        // 2,000,000 values make 6,000,000 and are refused, though each alone would pass.
        size_t values = 0;
        if (const Json* reads = jsonMember(plate, "reads"); reads && reads->is_array()) {
            for (const Json& read : *reads) {
                if (const Json* v = jsonMember(read, "values"); v && v->is_array()) {
                    values += v->size();
                }
            }
        }
        if (values > kMaxPlateValues) {
            fail("Plate " + plateName(plate, p) + " of this file holds " + std::to_string(values)
                 + " read values, more than the 5,000,000 a plate may hold; cannot open this file.");
        }
    }
}

} // namespace kestrine
