// Texts that wrap remember what they measured: a check line measures and
// draws its one line wherever it fits and lays out again only when
// narrower; a wrapping label keeps its heights per width until its text or
// font changes. What they remember must be what a fresh measure gives.

#include "UiTestSupport.h"

#include "analysis/QcVerdict.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/results/CheckLine.h"

namespace kestrine::ui::test {
namespace {

/// The height a check line has at `width` when that is the first thing
/// asked of it.
int freshHeight(const QcCheck& check, int width)
{
    CheckText fresh;
    fresh.setCheck(check);
    return fresh.heightForWidth(width);
}

TEST(WrappedText, ACheckLineIsOneLineWhereItFitsAndWrapsWhereItDoesNot)
{
    CheckText text;
    QcCheck check;
    check.label = "Standard accuracy (back-calculated recovery)";
    check.level = qcLevel::fail;
    check.measured = "5/8 within \u00B120%";
    check.threshold = "\u2265 75% pass, \u2265 6 levels";
    check.remedy = "Exclude a failing calibrator and refit; if many fail, the model is wrong for this assay.";
    text.setCheck(check);
    const int natural = text.sizeHint().width();
    const int oneLine = text.heightForWidth(natural);
    EXPECT_EQ(oneLine, text.heightForWidth(natural + 400));
    for (int width : {natural - 1, natural / 2, natural / 4, 80, natural}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(text.heightForWidth(width), freshHeight(check, width));
        EXPECT_EQ(text.heightForWidth(width) > oneLine, width < natural);
    }

    // A new text is measured anew, at widths already asked too.
    check.remedy.clear();
    check.level = qcLevel::pass;
    text.setCheck(check);
    EXPECT_EQ(text.heightForWidth(natural / 2), freshHeight(check, natural / 2));
    EXPECT_LT(text.sizeHint().width(), natural);
}

TEST(WrappedText, AWrappingLabelMeasuresAgainWhenItsTextOrFontChanges)
{
    TextLabel label(QStringLiteral("Short"));
    label.setWordWrap(true);
    QLabel reference;
    reference.setWordWrap(true);
    const auto same = [&](int width) {
        reference.setFont(label.font());
        reference.setText(label.text());
        return label.heightForWidth(width) == reference.heightForWidth(width);
    };
    const int oneLine = label.heightForWidth(120);
    EXPECT_TRUE(same(120));
    label.setText(QStringLiteral("No blank wells \u2014 signals are treated as already blank-corrected."));
    EXPECT_GT(label.heightForWidth(120), oneLine);
    EXPECT_TRUE(same(120));
    EXPECT_TRUE(same(60));
    QFont larger = label.font();
    larger.setPixelSize(larger.pixelSize() * 2);
    const int before = label.heightForWidth(120);
    label.setFont(larger);
    EXPECT_GT(label.heightForWidth(120), before);
    EXPECT_TRUE(same(120));
}

} // namespace
} // namespace kestrine::ui::test
