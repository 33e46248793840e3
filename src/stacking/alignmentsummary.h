#pragma once
// The status-row line after a stack: how many frames were registered, predicted
// and skipped. Shared by stacking from files and the live focus series.
#include <QString>

struct SeriesCounts;

// "对齐：N 帧，预测 M 帧，跳过 K 帧", in the interface language.
QString alignmentSummary(const SeriesCounts &counts);
