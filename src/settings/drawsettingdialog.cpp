/*
 * Edits the stored drawing defaults and the scale bar style, with each choice taking effect at
 * once. Loading fills the widgets from the settings; after that a slot passes its widget's value
 * to change() or changeScaleBar(), which write it and then emit a signal, even when the write
 * failed. Colours take a detour through a colour dialog and a map that remembers what each swatch
 * shows. Write failures meet in tellFailure(), which reports the first one and holds it until the
 * dialog is shown if it happened earlier.
 */
#include "settings/drawsettingdialog.h"

#include "platform/defaultdirs.h"
#include "settings/settingsstore.h"
#include "ui_drawsettingdialog.h"

#include <QColorDialog>
#include <QPushButton>
#include <QGridLayout>
#include <QDir>
#include <QFileDialog>
#include <cmath>

namespace {

// A stored spacing that is no number shows as 0 rather than the range's end.
double storedDistance(const QVariant &value)
{
    // Text that is no number already converts to 0; the finite check is for stored infinities and
    // NaN, which do convert.
    const double d = value.toDouble();
    return std::isfinite(d) ? d : 0.0;
}
}  // namespace

QString colorSwatchStyle(const QColor &color)
{
    // Alpha is not part of the style, so a translucent colour shows as opaque.
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    return QString("background-color: rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

DrawSettingDialog::DrawSettingDialog(QWidget *parent) : QDialog(parent), ui(new Ui::DrawSettingDialog)
{
    // setupUi() also connects the on_<widget>_<signal> slots by name. Renaming a widget or a slot
    // breaks that connection without a compile error.
    ui->setupUi(this);
    auto *close = new QPushButton(tr("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);  // Return confirms a typed value, it does not close
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // rowCount() is the first row below the existing ones, and the column span of -1 stretches the
    // cell to the right edge.
    ui->gridLayout->addWidget(close, ui->gridLayout->rowCount(), 0, 1, -1, Qt::AlignRight);
    setAutoFillBackground(true);
    load();
}

DrawSettingDialog::~DrawSettingDialog()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void DrawSettingDialog::load()
{
    // The slots are connected already: a stored value the widgets clamp, or one
    // that differs from a widget's start value, is written straight back.
    const DrawProperties p = readDrawSettings();
    ui->spinBox->setValue(p.value(PointWidth).toInt());
    ui->spinBox_2->setValue(p.value(LineWidth).toInt());
    ui->spinBox_3->setValue(p.value(TextSize).toInt());
    ui->spinBox_4->setValue(p.value(DrawCrossWidth).toInt());
    showColor(ui->pushButton, p.value(PointColor).value<QColor>());
    showColor(ui->pushButton_2, p.value(LineColor).value<QColor>());
    showColor(ui->pushButton_3, p.value(TextColor).value<QColor>());
    showColor(ui->pushButton_5, p.value(DrawCrossColor).value<QColor>());
    // setChecked() does not emit clicked(), so unlike the spin boxes this widget never writes back
    // while loading.
    ui->checkBox->setChecked(p.value(Antialiasing).toBool());
    ui->lineEdit->setText(p.value(QuickSavePath).toString());
    ui->doubleSpinBox->setValue(storedDistance(p.value(RingDistance1)));
    ui->doubleSpinBox_2->setValue(storedDistance(p.value(RingDistance2)));
    ui->doubleSpinBox_3->setValue(storedDistance(p.value(LineDistance1)));
    ui->doubleSpinBox_4->setValue(storedDistance(p.value(LineDistance2)));
    // Shown only: what the file holds is valid already, and nothing is written back.
    const ScaleBarStyle bar = readScaleBarStyle();
    // Neither setChecked() nor setCurrentIndex() emits the signals handled here, clicked() and
    // activated(), which is why these two calls store nothing.
    ui->checkBox_2->setChecked(bar.shown);
    // The box's items must stand in the order of Qt::Corner: top left 0, top right 1, bottom left
    // 2, bottom right 3. on_comboBox_activated() casts the index back the same way.
    ui->comboBox->setCurrentIndex(int(bar.corner));
    showColor(ui->pushButton_6, bar.color);
}

void DrawSettingDialog::changeScaleBar(const std::function<void(ScaleBarStyle &)> &edit)
{
    // The style is read afresh and one field is edited, so the other fields are written back as
    // the settings hold them, not as this dialog last saw them.
    ScaleBarStyle style = readScaleBarStyle();
    edit(style);
    QString error;
    // A failed write does not stop the signal: the new style still applies to the running program,
    // it is just not stored.
    if (!writeScaleBarStyle(style, &error))
        tellFailure(error);
    emit scaleBarChange(style);
}

void DrawSettingDialog::on_checkBox_2_clicked(bool checked)
{
    changeScaleBar([checked](ScaleBarStyle &style) { style.shown = checked; });
}

void DrawSettingDialog::on_comboBox_activated(int index)
{
    // Keeps the cast below to real corners, 0 to 3; an index of -1, for no item, ends here.
    if (index < Qt::TopLeftCorner || index > Qt::BottomRightCorner)
        return;
    changeScaleBar([index](ScaleBarStyle &style) { style.corner = Qt::Corner(index); });
}

void DrawSettingDialog::on_pushButton_6_clicked()
{
    const QColor color = askColor(shownColors.value(ui->pushButton_6, QColor(Qt::white)));
    // A cancelled colour dialog returns an invalid colour; swatch and settings then stay as they
    // are.
    if (!color.isValid())
        return;
    showColor(ui->pushButton_6, color);
    changeScaleBar([color](ScaleBarStyle &style) { style.color = color; });
}

void DrawSettingDialog::change(DrawProperty key, const QVariant &value)
{
    QString error;
    // As with the scale bar, listeners get the new value whether or not it could be stored.
    if (!writeDrawSetting(key, value, &error))
        tellFailure(error);
    emit drawChange(key, value);
}

void DrawSettingDialog::tellFailure(const QString &reason)
{
    // Each step of a spin box writes the file, so an unwritable file would otherwise raise a
    // message for every click.
    if (failureTold)
        return;
    failureTold = true;
    // While loading nobody listens yet.
    if (isVisible())
        emit writeFailed(settingsFilePath(), reason);
    else {
        // load() runs in the constructor, before a caller can connect to the signal. The reason
        // waits here for showEvent().
        pendingFailure = reason;
        failurePending = true;
    }
}

void DrawSettingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (failurePending) {
        // Cleared before emitting, so that showing the dialog again, even from within a handler,
        // does not repeat the message.
        failurePending = false;
        emit writeFailed(settingsFilePath(), pendingFailure);
    }
}

void DrawSettingDialog::showColor(QPushButton *swatch, const QColor &color)
{
    swatch->setStyleSheet(colorSwatchStyle(color));
    // The map is what the next colour dialog opens on, since a style sheet is no practical place
    // to read a colour from. Its black fallback has to match colorSwatchStyle(), or the dialog
    // would open on another colour than the swatch shows.
    shownColors[swatch] = color.isValid() ? color : QColor(Qt::black);
}

void DrawSettingDialog::chooseColor(QPushButton *swatch, DrawProperty key)
{
    // The dialog starts from the colour on show, without reading the settings again.
    const QColor color = askColor(shownColors.value(swatch, QColor(Qt::black)));
    if (!color.isValid())
        return;
    showColor(swatch, color);
    change(key, color);
}

void DrawSettingDialog::on_spinBox_valueChanged(int value)
{
    // This also runs from load() when the stored value differs from the widget's start value, not
    // only on user input.
    change(PointWidth, value);
}
void DrawSettingDialog::on_spinBox_2_valueChanged(int value)
{
    change(LineWidth, value);
}
void DrawSettingDialog::on_spinBox_3_valueChanged(int value)
{
    change(TextSize, value);
}
void DrawSettingDialog::on_spinBox_4_valueChanged(int value)
{
    change(DrawCrossWidth, value);
}
void DrawSettingDialog::on_doubleSpinBox_valueChanged(double value)
{
    change(RingDistance1, value);
}
void DrawSettingDialog::on_doubleSpinBox_2_valueChanged(double value)
{
    change(RingDistance2, value);
}
void DrawSettingDialog::on_doubleSpinBox_3_valueChanged(double value)
{
    change(LineDistance1, value);
}
void DrawSettingDialog::on_doubleSpinBox_4_valueChanged(double value)
{
    change(LineDistance2, value);
}
void DrawSettingDialog::on_checkBox_clicked(bool checked)
{
    // clicked() comes from the user alone, so this slot stays quiet while loading.
    change(Antialiasing, checked);
}
void DrawSettingDialog::on_pushButton_clicked()
{
    chooseColor(ui->pushButton, PointColor);
}
void DrawSettingDialog::on_pushButton_2_clicked()
{
    chooseColor(ui->pushButton_2, LineColor);
}
void DrawSettingDialog::on_pushButton_3_clicked()
{
    chooseColor(ui->pushButton_3, TextColor);
}
void DrawSettingDialog::on_pushButton_5_clicked()
{
    chooseColor(ui->pushButton_5, DrawCrossColor);
}

void DrawSettingDialog::on_pushButton_4_clicked()
{
    const QString dir = askDirectory(ui->lineEdit->text());
    // An empty answer means the user cancelled; the stored folder is kept.
    if (dir.isEmpty())
        return;
    // Written first, then shown and announced.
    QString error;
    if (!writeDrawSetting(QuickSavePath, dir, &error))
        tellFailure(error);
    // Setting the text from code has no slot attached here, so the folder is stored once, by the
    // call above.
    ui->lineEdit->setText(dir);
    emit drawChange(QuickSavePath, dir);
}

QColor DrawSettingDialog::askColor(const QColor &current)
{
    return QColorDialog::getColor(current, this, QString());
}

QString DrawSettingDialog::askDirectory(const QString &start)
{
    // A folder of another system (the Windows default "D:/", say) is no place to start.
    const QString from = QDir(start).exists() ? start : platformDefaultDir("D:/");
    return QFileDialog::getExistingDirectory(this, "选择", from, QFileDialog::ShowDirsOnly);
}
