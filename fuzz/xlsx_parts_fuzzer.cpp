// The .xlsx reader below the zip layer. Mutated zip bytes rarely get past the
// container's checksums, so this target builds a valid archive around the
// input: up to four parts separated by lines "----", taken as the workbook,
// the first sheet, the shared strings and the styles (missing parts left
// out), with the package and workbook relationships fixed. Reaches the XML
// readers, shared strings, styles and the number-format renderer.

#include "FuzzSupport.h"
#include "import/FileIntake.h"

#include <array>
#include <string>
#include <vector>

using namespace kestrine;

namespace {

// The CRC-32 that zip uses, in its bit-reversed form, computed a byte at a time. Readers compare
// it with the stored data, so a wrong sum would stop the input before it reached the XML readers.
uint32_t crc32(std::string_view bytes)
{
    // Built once, on the first call. Entry n is what remains of byte n after eight shifts: 0x80
    // moves down to 1 in seven, and the eighth leaves 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count; the inversion at the end brings the
    // sum of empty data to 0.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Low byte first, as zip wants. Higher bits are dropped silently, so name lengths and entry counts
// must stay below 65536.
void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    // Low half first too: 0x04034b50 comes out as the bytes 50 4B 03 04, which begin with "PK".
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

/// A zip archive of stored (uncompressed) entries.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out;
    std::string central;
    for (const auto& [name, data] : entries) {
        // Taken before the header is written, because the central directory must point at the
        // header's first byte. A local header is 30 bytes plus name and data, so an 11-byte name
        // with 100 bytes of data puts the next entry at 141.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = crc32(data);
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(data.size()));
        put32(out, static_cast<uint32_t>(data.size()));
        put16(out, static_cast<uint32_t>(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        // The directory record repeats the method, checksum, sizes and name of the local header;
        // the two must be changed together.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(data.size()));
        put32(central, static_cast<uint32_t>(data.size()));
        put16(central, static_cast<uint32_t>(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    // The end record needs the place where the directory starts, so it is read before the
    // directory is appended.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// Targets are relative to xl/. All three relationships stay even when the input has fewer parts,
// so a target may be absent from the archive.
constexpr std::string_view kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input = fuzz::bytesOf(data, size);
    std::vector<std::string> parts;
    size_t start = 0;
    // Three separators at most, so the rest, further separators included, becomes the fourth part
    // and parts never outgrows names.
    while (parts.size() < 3) {
        const size_t at = input.find("\n----\n", start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(input.substr(start, at - start));
        // The separator is six bytes with both line ends: "A\n----\nB" is cut at 1 and goes on at
        // 7. An empty middle part therefore needs a blank line between two separators.
        start = at + 6;
    }
    // Runs for empty input as well, which gives one empty workbook part.
    parts.emplace_back(input.substr(start));

    static const char* const names[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                        "xl/styles.xml"};
    std::vector<std::pair<std::string, std::string>> entries{
        {"_rels/.rels", std::string(kPackageRels)}, {"xl/_rels/workbook.xml.rels", std::string(kWorkbookRels)}};
    for (size_t i = 0; i < parts.size(); ++i)
        entries.emplace_back(names[i], parts[i]);

    const std::string bytes = storedZip(entries);
    const ImportedFile file{"plate.xlsx", static_cast<double>(bytes.size()), bytes};
    fuzz::expectingErrors([&] { fuzz::checkProposal(parseFile(file)); });
    return 0;
}
