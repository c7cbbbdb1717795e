#include <QByteArray>
#include <QString>
#include <QTest>
#include <type_traits>

// Linking a library of the project must not change what this code means: the libraries build
// strings with QStringBuilder and forbid casts from byte arrays, privately.
class TestLibraryDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void stringBuildingStaysOurOwn()
    {
#ifdef QT_USE_QSTRINGBUILDER
        QFAIL("QT_USE_QSTRINGBUILDER came with a library");
#endif
#ifdef QT_NO_CAST_FROM_BYTEARRAY
        QFAIL("QT_NO_CAST_FROM_BYTEARRAY came with a library");
#endif
        // With the builder, the sum would be a lazy QStringBuilder, not a QString.
        const QString a = QStringLiteral("a");
        auto sum = a + QStringLiteral("b");
        QVERIFY((std::is_same<decltype(sum), QString>::value));
        QCOMPARE(sum, QStringLiteral("ab"));
    }
};

QTEST_GUILESS_MAIN(TestLibraryDefinitions)
#include "tst_librarydefinitions.moc"
