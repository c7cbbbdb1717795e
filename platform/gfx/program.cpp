/*
 * Keeps registered pixel programs by GUID and by resource name, and places the column taps of
 * axis-aligned draws. The catalogue owns each entry in m_entries and indexes the same pointer in
 * both hashes. insert checks everything before touching any container, so a rejected entry leaves
 * all three unchanged. axisColumns either fills every column or returns false, and its caller then
 * uses the general rows.
 */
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
    // Braces and dashes are removed, but the letter case is kept; insert relies on that to reject
    // lower-case GUIDs.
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
    // A null is written on a miss, so the caller never keeps a stale pointer.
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

#if defined(GFX_HAS_LANES)
namespace detail {

bool axisColumns(const RasterJob &job, const AffineSample &a, int y0, AxisColumns *out)
{
    const double *q = job.q;
    const Sampler *s = a.sampler;
    // Rotation or shear in the draw or in the program's map, or a picture without an inside.
    if (job.perspective || q[1] != 0.0 || q[3] != 0.0 || a.bx != 0.f || a.ay != 0.f || !s ||
        !s->bound() || s->width() < 2 || s->height() < 2 || job.clipX1 <= job.clipX0)
        return false;
    const int n = job.clipX1 - job.clipX0;
    out->u.resize(std::size_t(n));
    out->ix.resize(std::size_t(n));
    out->weights.resize(std::size_t(n));
    // Columns closer than eight to the right end keep group 0 because the loop below never reaches
    // them.
    out->group.assign(std::size_t(n), 0);
    // q[1] is zero, so ur is the same on every row; bx·v is a zero for any finite v, which
    // cannot move a tap.
    const double py = double(y0) + 0.5, ur = q[1] * py + q[2];
    for (int i = 0; i < n; ++i) {
        float u, v;
        pixelCoord<false>(q, ur, 0.0, 0.0, job.clipX0 + i, &u, &v);
        if (!std::isfinite(u))
            return false;
        const int tx = SamplerLanes::tapX(*s, a.ax * u + a.bx * 0.f + a.cx);
        out->u[std::size_t(i)] = u;
        out->ix[std::size_t(i)] = tx >> 8;
        const std::uint32_t wx = std::uint32_t(tx & 255);
        // The low half is the left texel's weight and the high half the right one's; for tx =
        // 0x1A40 this gives ix 26 and weights 192 | 64 << 16.
        out->weights[std::size_t(i)] = (256u - wx) | (wx << 16);
    }
    const int w = s->width();
    for (int i = 0; i + 8 <= n; ++i) {
        const std::int32_t *ix = &out->ix[std::size_t(i)];
        bool inside = true, near = ix[0] + 9 <= w;
        for (int k = 0; k < 8; ++k) {
            // The unsigned compare also rejects negative columns, and the bound w - 1 leaves room
            // for the right texel ix + 1.
            inside = inside && unsigned(ix[k]) < unsigned(w - 1);
            // Group 2 needs all eight taps within ix[0] .. ix[0] + 7 and ix[0] + 9 <= w.
            near = near && ix[k] >= ix[0] && ix[k] - ix[0] <= 7;
        }
        out->group[std::size_t(i)] = std::uint8_t(inside ? (near ? 2 : 1) : 0);
    }
    return true;
}

} // namespace detail
#endif

} // namespace gfx
