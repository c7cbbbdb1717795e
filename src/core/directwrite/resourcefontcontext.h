#pragma once

#include "platform/common/result.h"
#include "platform/text/textlayout.h"

#include <QString>
#include <QStringList>

// Makes the caption fonts of a resource folder (every "*.ttf", any case, subfolders included)
// one font collection of the text layer. Each file is read whole; a file that cannot be read or
// is empty is left out.
class ResourceFontContext
{
public:
    ResourceFontContext();
    ~ResourceFontContext();

    plat::Result createFontCollection(const QString &folder, textlayer::FontCollection *out);
    QStringList fontPaths() const { return m_fontPaths; }

private:
    plat::Result m_registration = plat::kFalse; // 1: not tried
    QStringList m_fontPaths;
};
