#include "platform/gfx/program.h"

#include <QRegularExpression>

namespace gfx {

QString ProgramCatalogue::resourceNameOf(const QString &guid)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (!re.match(guid).hasMatch())
        return {};
    QString name = guid;
    name.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    return name;
}

bool ProgramCatalogue::insert(std::unique_ptr<PixelProgram> entry)
{
    const QString name = resourceNameOf(entry->guid);
    // Registered names are upper-case, like the resource names they stand for.
    if (name.isEmpty() || name != name.toUpper() || m_byGuid.contains(entry->guid))
        return false;
    entry->resourceName = name;
    m_byGuid.insert(entry->guid, entry.get());
    m_byResource.insert(name, entry.get());
    m_entries.push_back(std::move(entry));
    return true;
}

const PixelProgram *ProgramCatalogue::find(const QString &guid) const
{
    return m_byGuid.value(guid, nullptr);
}

const PixelProgram *ProgramCatalogue::findByResourceName(const QString &name) const
{
    return m_byResource.value(name, nullptr);
}

plat::Result ProgramCatalogue::lookup(const QString &guid, const PixelProgram **out) const
{
    const PixelProgram *p = find(guid);
    if (out)
        *out = p;
    return p ? plat::kOk : plat::kNotFound;
}

QStringList ProgramCatalogue::guids() const
{
    QStringList list;
    for (const auto &e : m_entries)
        list << e->guid;
    return list;
}

} // namespace gfx
