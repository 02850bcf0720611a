/*
 * Strikes a diagonal from upper right to lower left through the disc of each excluded well that
 * the drawn format contains.
 */
#include "ui/platemap/ExclusionMarks.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace kestrine::ui {

void paintExclusionMarks(QPainter& painter, const PlateGeometry& geometry, const Layout& layout)
{
    const int count = wellCount(geometry.format);
    const double reach = geometry.wellRadius * 0.78; // inside the disc's edge, clear of the selection ring
    bool any = false;
    for (const auto& [well, spec] : layout.assignments) {
        // A layout entry outside 0 to count - 1 has no place on this plate, so it is dropped
        // before wellCenter.
        if (!spec.excluded || well < 0 || well >= count) {
            continue;
        }
        // The painter is saved at the first mark only, and the same flag pairs it with the restore
        // below.
        if (!any) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(
                QPen(tok(Token::Danger), std::max(1.5, geometry.wellRadius / 8), Qt::SolidLine, Qt::RoundCap));
            any = true;
        }
        const QPointF c = wellCenter(well, geometry);
        painter.drawLine(QPointF(c.x() + reach, c.y() - reach), QPointF(c.x() - reach, c.y() + reach));
    }
    if (any) {
        painter.restore();
    }
}

} // namespace kestrine::ui
