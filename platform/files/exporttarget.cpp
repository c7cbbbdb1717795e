#include "platform/files/exporttarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace plat::files {

ExportTarget::ExportTarget(const QString &target) : m_target(target) {}

bool ExportTarget::reserve()
{
    const QFileInfo info(m_target);
    const QString suffix = info.suffix();
    const QString base =
        info.fileName().left(info.fileName().size() - suffix.size() - (suffix.isEmpty() ? 0 : 1));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 16)
                                .rightJustified(6, QLatin1Char('0'));
        QString name = base + QStringLiteral(".unfinished-") + tag;
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString path = info.dir().filePath(name);
        QFile file(path);
        // A new file only: never one that is there already, nor through a link.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_working = path;
            return true;
        }
        if (!info.dir().exists())
            break;
    }
    m_working.clear();
    return false;
}

bool ExportTarget::commit()
{
    if (m_working.isEmpty())
        return false;
    const QByteArray from = QFile::encodeName(m_working);
    const QByteArray to = QFile::encodeName(m_target);
    // Replaces an older file in one step: the target is the old file or the new one, never none.
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    m_working.clear();
    return true;
}

void ExportTarget::discard()
{
    if (!m_working.isEmpty())
        QFile::remove(m_working);
    m_working.clear();
}

} // namespace plat::files
