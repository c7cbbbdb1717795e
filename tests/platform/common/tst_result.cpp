/*
 * Checks plat result codes: each prints through resultText as 0x and eight hexadecimal digits,
 * fromErrno maps errno values with zero giving kOk, and succeeded and failed sort codes into
 * success and failure.
 */
#include "platform/common/result.h"

#include <QtTest>
#include <cerrno>

class tst_Result : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<qint32>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << plat::kOk << "0x00000000";
        QTest::newRow("not found") << plat::kNotFound << "0x80070490";
        QTest::newRow("fail") << plat::kFail << "0x80004005";
        QTest::newRow("enoent") << plat::fromErrno(ENOENT) << "0x80070002";
    }
    void text()
    {
        QFETCH(qint32, result);
        QFETCH(QString, text);
        QCOMPARE(plat::resultText(result), text);
    }
    void successAndFailure()
    {
        QVERIFY(plat::succeeded(plat::kOk));
        // kFalse differs from kOk yet still counts as success.
        QVERIFY(plat::succeeded(plat::kFalse));
        QVERIFY(plat::failed(plat::kInvalidArg));
        QCOMPARE(plat::fromErrno(0), plat::kOk);
    }
};

QTEST_GUILESS_MAIN(tst_Result)
#include "tst_result.moc"
