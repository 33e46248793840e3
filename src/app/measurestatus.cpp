/*
 * Composes one status line from the tool in use, the clicks it still needs, the ring distances,
 * collinear points and the calibration. Each setter stores its part and calls show(), which
 * rebuilds the whole text, so one notice can go without disturbing the others.
 */
#include "app/measurestatus.h"

#include "common/types.h"
#include "measure/shapes.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"

#include <QEvent>
#include <QLabel>
#include <QStringList>

MeasureStatus::MeasureStatus(QLabel *row, QObject *parent) : QObject(parent), label(row)
{
    label->installEventFilter(this);
    show();
}

void MeasureStatus::follow(PageTabs *pages)
{
    connect(pages, &PageTabs::pageAdded, this, [this, pages](ShowWidget *page) {
        connect(page, &ShowWidget::collinearPoints, this, &MeasureStatus::setCollinear);
        connect(page, &ShowWidget::drawProgress, this, [this, pages, page](int type, int clicksLeft) {
            // A background page's progress would overwrite the prompt of the page in view.
            // Collinear points are taken from every added page.
            if (page == pages->current())
                setDrawProgress(type, clicksLeft);
        });
    });
}

void MeasureStatus::setCalibrationState(int unit, bool calibrated, const QSize &refusedAt)
{
    const bool physical = unit == UnitMillimetre || unit == UnitMicrometre || unit == UnitMil;
    uncalibrated = physical && !calibrated;
    // An invalid QSize stands for no refusal. As refusedAt counts only when calibrated, this
    // notice and the uncalibrated one exclude each other.
    refused = physical && calibrated ? refusedAt : QSize();
    show();
}

QString MeasureStatus::refusedText(const QSize &madeAt)
{
    return tr("标定于 %1×%2，请在此分辨率下标定").arg(madeAt.width()).arg(madeAt.height());
}

void MeasureStatus::setCollinear(bool c)
{
    collinear = c;
    show();
}

void MeasureStatus::setDrawProgress(int type, int clicksLeft)
{
    tool = type;
    clicks = clicksLeft;
    show();
}

void MeasureStatus::setRingDistancesSet(bool set)
{
    ringDistances = set;
    show();
}

QString MeasureStatus::toolName(int type)
{
    const ShapeKind *kind = shapeKind(type);
    // An unknown type gives an empty name, which makes show() leave out the click prompt.
    return kind ? tr(kind->toolName) : QString();
}

QString MeasureStatus::text() const
{
    return label->text();
}

void MeasureStatus::show()
{
    QStringList parts;
    const QString name = toolName(tool);
    // A count of -2 stands for click focus: its message replaces the click prompts and suppresses
    // the ring notice. A count of 0 gives no prompt.
    const bool clickFocus = clicks == -2;
    if (!name.isEmpty() && clickFocus)
        parts << tr("已勾选点击聚焦：点击只对焦，不测量");
    else if (!name.isEmpty() && tool == ShapePoly && clicks > 0)
        parts << tr("%1：最多再点击 %2 次，双击结束").arg(name).arg(clicks);
    else if (!name.isEmpty() && clicks > 0)
        parts << tr("%1：再点击 %2 次").arg(name).arg(clicks);
    if (tool == ShapeRing && !ringDistances && !clickFocus)
        parts << tr("同心圆间距未设置：在“配置”的“同心圆间距配置”中设置");
    if (collinear)
        parts << tr("三点共线，无法确定圆");
    if (uncalibrated)
        parts << tr("未标定");
    else if (refused.isValid())
        parts << refusedText(refused);
    // With no parts the label is emptied.
    label->setText(parts.join(QStringLiteral("  ")));
}

bool MeasureStatus::eventFilter(QObject *watched, QEvent *event)
{
    // The text is translated when composed, so it must be rebuilt in the new language; the event
    // still reaches the label.
    if (event->type() == QEvent::LanguageChange)
        show();
    return QObject::eventFilter(watched, event);
}
