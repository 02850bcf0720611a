#pragma once
// How an unfolded row draws an unknown's arithmetic: one block per step,
// "{n}. {label}" with the formula beside it or, when it does not fit, under
// it (monospaced, muted), then the
// substituted text (monospaced, wrapping at any character) with the step's
// "= value unit" at the right.

#include "analysis/QuantResult.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace kestrine::ui {

/// Height the steps need at `width`.
int traceHeight(const std::vector<TraceStep>& steps, int width);
/// Draws the steps inside `rect` (its height as traceHeight gives).
void paintTrace(QPainter& painter, const QRectF& rect, const std::vector<TraceStep>& steps);

} // namespace kestrine::ui
