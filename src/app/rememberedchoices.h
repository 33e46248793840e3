#pragma once
// The choices a user makes once and expects back the next morning: calibration
// in use, display unit, camera resolution and the focus series' step and range.
// They live in group "base" of "./config.ini"; the language is not among them.
#include <QObject>
#include <QString>

class CaliBrateComboBox;
class FusionWidget;
class MyCamera;
class QComboBox;

class RememberedChoices : public QObject
{
    Q_OBJECT
public:
    RememberedChoices(CaliBrateComboBox *calibrations, QComboBox *unit, QComboBox *resolution, FusionWidget *series,
                      MyCamera *camera, QObject *parent = nullptr);

    // Shows the stored choices; the selectors announce them as if chosen. The
    // resolution is only shown: the camera gets it when it opens.
    void restore();
    // The stored resolution for a camera just opened, when it is not the one in use.
    void applyResolution();

signals:
    // A choice could not be stored; told once until a later write succeeds.
    void writeFailed(const QString &path, const QString &reason);

public slots:
    // Another panel's remembered choice could not be stored: told like these, once.
    void choiceNotStored(const QString &reason);

private:
    void store(const QString &key, const QVariant &value);
    void storeSeries();

    CaliBrateComboBox *calibrations;
    QComboBox *unit;
    QComboBox *resolution;
    FusionWidget *series;
    MyCamera *camera;
    bool restoring = false;
    bool failureTold = false;
};
