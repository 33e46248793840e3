#pragma once
// A short notice in the status row of what just succeeded (a file written, a
// calibration stored), shown for a few seconds, so that success needs no modal box.
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

class StatusRow : public QObject
{
    Q_OBJECT
public:
    explicit StatusRow(QLabel *noticeLabel, QObject *parent = nullptr);

    // Shown for `ms` milliseconds; a newer notice replaces it.
    void notify(const QString &text, int ms = 6000);
    QString notice() const;

private:
    void clear();

    QLabel *label;
    QTimer timer;
};
