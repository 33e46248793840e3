/*
 * Checks that a new CameraSettings is invalid and reads -1 for focus and exposure, and that a
 * DrawProperty comes back unchanged from a QVariant, with LineDistance2 fixed at 13.
 */
#include "common/types.h"
#include "testregistry.h"

#include <QtTest>

class TestTypes : public QObject
{
    Q_OBJECT
private slots:
    void closedCameraReadsMinusOne()
    {
        CameraSettings s;
        QVERIFY(!s.valid);
        QCOMPARE(s.focus, -1);
        QCOMPARE(s.exposure, -1);
    }
    void drawPropertyTravelsInVariant()
    {
        registerCommonTypes();
        QVariant v = QVariant::fromValue(LineDistance2);
        QCOMPARE(v.value<DrawProperty>(), LineDistance2);
        QCOMPARE(int(LineDistance2), 13);
    }
};
ZORVAT_TEST(TestTypes)
#include "tst_types.moc"
