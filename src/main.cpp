#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));
    QApplication app(argc, argv);
    return 0;
}
