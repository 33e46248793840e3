#include "stacking/alignmentsummary.h"

#include "stacking/picanalyse.h"

#include <QCoreApplication>

QString alignmentSummary(const SeriesCounts &counts)
{
    QString text = QCoreApplication::translate("AlignmentSummary", "对齐：%1 帧，预测 %2 帧，跳过 %3 帧")
                       .arg(counts.registered)
                       .arg(counts.predicted)
                       .arg(counts.skipped);
    // Predicted and skipped frames were not measured: with most of them the
    // picture may be doubled, and the user should know it.
    if (2 * counts.registered < counts.registered + counts.predicted + counts.skipped)
        text += QCoreApplication::translate("AlignmentSummary", "（不到一半的帧完成对齐，结果可能有重影）");
    return text;
}
