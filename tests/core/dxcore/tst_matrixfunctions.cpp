/*
 * Checks the 4x4 matrix helpers against hand-computed products and sinCosApprox against std::sin
 * and std::cos.
 */
#include "core/dxcore/matrixfunctions.h"

#include <QtTest>
#include <cmath>

class TstMatrixFunctions : public QObject
{
    Q_OBJECT

private slots:
    void multiply()
    {
        float a[16], b[16], out[16];
        for (int i = 0; i < 16; ++i) {
            a[i] = float(i + 1);
            b[i] = float(16 - i);
        }
        // The expected values show a row-major product, out = a * b.
        multiplyMatrix4x4(out, a, b);
        // Row 0 of a = 1 2 3 4, column 0 of b = 16 12 8 4.
        QCOMPARE(out[0], 16.f + 24.f + 24.f + 16.f);
        // Row 3 = 13..16, column 3 = 13 9 5 1.
        QCOMPARE(out[15], 13.f * 13 + 14.f * 9 + 15.f * 5 + 16.f * 1);
        float id[16];
        identityMatrix4x4(id);
        multiplyMatrix4x4(out, id, a);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(out[i], a[i]);
        // The output may alias an input.
        multiplyMatrix4x4(a, a, id); // aliasing
        QCOMPARE(a[5], 6.f);
    }

    void sinCos_data()
    {
        QTest::addColumn<float>("angle");
        for (float a : {0.f, 0.5f, -0.5f, 1.5707964f, 2.f, -2.f, 3.1415927f, -3.1415927f, 4.f, 10.f,
                        -10.f, 100.f, 3.14f})
            QTest::newRow(qPrintable(QString::number(double(a)))) << a;
    }
    void sinCos()
    {
        QFETCH(float, angle);
        // Both outputs are prefilled with 9, so any output left unwritten fails the check.
        float s = 9, c = 9;
        sinCosApprox(angle, &s, &c);
        // The tolerance grows with the angle: 2e-6 * (1 + 100) = 2.02e-4 at 100.
        QVERIFY(std::fabs(double(s) - std::sin(double(angle))) < 2e-6 * (1 + std::fabs(angle)));
        QVERIFY(std::fabs(double(c) - std::cos(double(angle))) < 2e-6 * (1 + std::fabs(angle)));
    }

    void sinCosExactValues()
    {
        float s = 1, c = 0;
        sinCosApprox(0.f, &s, &c);
        // At zero the results are exact, not just within tolerance.
        QCOMPARE(s, 0.f);
        QCOMPARE(c, 1.f);
    }
};

QTEST_GUILESS_MAIN(TstMatrixFunctions)
#include "tst_matrixfunctions.moc"
