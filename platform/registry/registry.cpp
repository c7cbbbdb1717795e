#include "platform/registry/registry.h"

#include "platform/files/diskwriter.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace plat::registry {

std::unique_ptr<plat::files::GuardedSettings> openUserStore()
{
    return std::make_unique<plat::files::GuardedSettings>();
}

QString storeKey(const QString &path, const QString &valueName)
{
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts << (valueName.isEmpty() ? QStringLiteral("Default") : valueName);
    return parts.join(QLatin1Char('/'));
}

Result writeString(const QString &path, const QString &valueName, const QString &value,
                   WriteStep *failedStep)
{
    auto fail = [failedStep](WriteStep step, Result r) {
        if (failedStep)
            *failedStep = step;
        return r;
    };
    auto store = openUserStore();
    if (!QDir().mkpath(QFileInfo(store->fileName()).path()))
        return fail(WriteStep::Open, fromErrno(EACCES));
    if (!store->isWritable())
        return fail(WriteStep::SetValue, fromErrno(EACCES));
    store->setValue(storeKey(path, valueName), value);
    store->sync();
    // The caller is told whether the value is on disk: this one write waits for it.
    if (!files::DiskWriter::instance()->waitFor(store->fileName()))
        return fail(WriteStep::SetValue, fromErrno(EACCES));
    switch (store->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        return fail(WriteStep::SetValue, fromErrno(EACCES));
    case QSettings::FormatError:
        return fail(WriteStep::SetValue, fromErrno(EINVAL));
    }
    store.reset();
    return kOk;
}

QString errorText(int code)
{
    // strerrordesc_np: the text without the "Unknown error" filler for numbers it does not know.
    const char *text = code > 0 ? strerrordesc_np(code) : nullptr;
    if (!text)
        return QStringLiteral("Unknown Error %1").arg(code);
    return QString::fromLocal8Bit(text).trimmed();
}

} // namespace plat::registry
