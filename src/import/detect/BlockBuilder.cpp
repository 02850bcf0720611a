#include "import/detect/BlockBuilder.h"

#include "import/CellValue.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

struct Weights {
    double base;
    double structure; // × found × intact
    double coverage;
    double filled;
};

// Labels that name the plate's rows and columns (or every reading's well) are
// the strongest sign of a plate: 0.4 for labels reaching the whole plate
// unbroken, 0.25 more for naming all its wells, 0.2 more for readings in
// every well. A complete labelled plate scores 0.85, so that a recognised
// instrument's bonus is what takes it to 1.
constexpr Weights labelWeights{0.0, 0.4, 0.25, 0.2};
// A title line the reader writes above each read places the block as surely
// as a label column does, but the wells are placed by position only: 0.6, and
// up to 0.25 more as the wells fill, to the same 0.85.
constexpr Weights titleWeights{0.6, 0.0, 0.0, 0.25};
// A bare rectangle of numbers could be anything: at most 0.5, below the
// low-confidence threshold, so that the user always checks it.
constexpr Weights bareWeights{0.15, 0.0, 0.0, 0.35};

// A point that no thousands grouping explains: "0.03", "1.5", "7.6E-05" (a
// thousands point is followed by exactly three digits).
bool writesDecimalPoint(std::string_view text)
{
    if (text.find(',') != std::string_view::npos || !parseNumberText(text)) {
        return false; // flag words such as "<0.01" say nothing of the separator
    }
    const size_t point = text.rfind('.');
    if (point == std::string_view::npos) {
        return false;
    }
    size_t digits = 0;
    while (point + 1 + digits < text.size() && text[point + 1 + digits] >= '0' && text[point + 1 + digits] <= '9') {
        ++digits;
    }
    return digits > 0 && digits != 3;
}

// A cell that writes its own decimal comma: one comma and no point.
bool writesDecimalComma(std::string_view text)
{
    const size_t comma = text.find(',');
    return comma != std::string_view::npos && text.find(',', comma + 1) == std::string_view::npos
           && text.find('.') == std::string_view::npos;
}

const Weights& weightsOf(Anchor anchor)
{
    switch (anchor) {
    case Anchor::Title: return titleWeights;
    case Anchor::None: return bareWeights;
    default: return labelWeights;
    }
}

} // namespace

bool hasNote(const DetectedBlock& block, std::string_view note)
{
    return std::find(block.notes.begin(), block.notes.end(), note) != block.notes.end();
}

double blockConfidence(const Evidence& evidence, double filled)
{
    if (evidence.anchor == Anchor::Hand) {
        return 1;
    }
    const Weights& w = weightsOf(evidence.anchor);
    return clamp01(w.base + w.structure * evidence.found * evidence.intact + w.coverage * evidence.coverage
                   + w.filled * filled);
}

BlockBuilder::BlockBuilder(const CellGrid& cells, PlateFormat format, std::string shape)
    : grid_(cells)
    , format_(format)
    , shape_(std::move(shape))
{
}

BlockBuilder& BlockBuilder::place(int well, int row, int column)
{
    cells_.push_back({well, row, column});
    return *this;
}

BlockBuilder& BlockBuilder::acceptReaderWords()
{
    readerWords_ = true;
    return *this;
}

BlockBuilder& BlockBuilder::acceptTimes()
{
    times_ = true;
    return *this;
}

BlockBuilder& BlockBuilder::pointOnly()
{
    vote_ = false;
    return *this;
}

BlockBuilder& BlockBuilder::note(std::string text)
{
    notes_.push_back(std::move(text));
    return *this;
}

DetectedBlock BlockBuilder::build(const Evidence& evidence)
{
    comma_ = false;
    bool mixed = false;
    const bool anyComma = std::any_of(cells_.begin(), cells_.end(), [&](const Placement& p) {
        return grid_.text(p.row, p.column).find(',') != std::string::npos;
    });
    if (vote_ && anyComma) { // cells without a comma cast no vote
        std::vector<std::string_view> texts;
        texts.reserve(cells_.size());
        for (const Placement& p : cells_) {
            texts.push_back(grid_.text(p.row, p.column));
        }
        comma_ = detectDecimalComma(texts);
        // Commas win the vote, yet other cells write decimal points that no
        // thousands grouping explains: reading the points as thousands would
        // turn 0.03 into 3, so each cell keeps the separator it writes.
        mixed = comma_ && std::any_of(texts.begin(), texts.end(), [](std::string_view t) {
                    return writesDecimalPoint(text::trimView(t));
                });
        comma_ = comma_ && !mixed;
    }
    DetectedBlock block;
    block.format = format_;
    block.shape = shape_;
    block.values.assign(static_cast<size_t>(wellCount(format_)), std::nullopt);
    bool readerWordSeen = false;
    bool timeSeen = false;
    for (const Placement& p : cells_) {
        const bool comma = comma_ || (mixed && writesDecimalComma(text::trimView(grid_.text(p.row, p.column))));
        ParsedCell parsed = grid_.reading(p.row, p.column, comma);
        if (times_ && !parsed.value) {
            if (const std::optional<double> seconds = grid_.seconds(p.row, p.column)) {
                parsed = {seconds, std::nullopt};
                timeSeen = true;
            }
        }
        block.values[static_cast<size_t>(p.well)] = parsed.value;
        if (parsed.flagKind) {
            block.flags.push_back({p.well, std::move(*parsed.flagKind), grid_.text(p.row, p.column)});
        }
        readerWordSeen = readerWordSeen || (readerWords_ && grid_.isReaderWord(p.row, p.column));
    }
    if (comma_) {
        block.notes.push_back(decimalCommaNote);
    } else if (mixed) {
        block.notes.push_back(mixedSeparatorsNote);
    }
    block.notes.insert(block.notes.end(), notes_.begin(), notes_.end());
    if (readerWordSeen) {
        block.notes.push_back(readerWordsNote);
    }
    if (timeSeen) {
        block.notes.push_back(timesAsSecondsNote);
    }
    block.confidence = blockConfidence(evidence, filledOf(block.values));
    return block;
}

void dropBlocksWithoutReadings(std::vector<DetectedBlock>& blocks)
{
    // A well the instrument wrote a word for ("Undetermined": the target did
    // not amplify; "OVRFLW") says something; a blank, a dash or NaN does not.
    const auto saysNothing = [](const CellFlag& f) {
        const std::string_view raw = text::trimView(f.raw);
        return f.kind == "nonNumeric" && (raw.empty() || raw == "-" || text::equalsIgnoreCase(raw, "NaN"));
    };
    std::erase_if(blocks, [&](const DetectedBlock& b) {
        return std::none_of(b.values.begin(), b.values.end(), [](const auto& v) { return v.has_value(); })
               && std::all_of(b.flags.begin(), b.flags.end(), saysNothing) && !hasNote(b, manualRegionNote);
    });
}

} // namespace kestrine::detect
