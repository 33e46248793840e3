/*
 * Puts a series' three frame counts into one translated sentence.
 */
#include "app/alignmentsummary.h"

#include "stacking/picanalyse.h"

#include <QCoreApplication>

QString alignmentSummary(const SeriesCounts &counts)
{
    // Each arg() fills the lowest marker left, so call order matters.
    return QCoreApplication::translate("AlignmentSummary", "对齐：%1 帧，预测 %2 帧，跳过 %3 帧")
        .arg(counts.registered)
        .arg(counts.predicted)
        .arg(counts.skipped);
}
