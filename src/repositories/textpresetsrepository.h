#pragma once

#include "repositories/basemediarepository.h"

// The built-in text presets. Without the text layer the animated presets (feature level 1) are
// left out.
class TextPresetsRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit TextPresetsRepository(QObject *parent = nullptr);

    void load(QVector<MediaLibraryItem> &items) override;
    void categories(QVector<MediaFolder> &folders) override;

    bool directWriteMissing() const { return m_directWriteMissing; }
    void setDirectWriteMissing(bool missing) { m_directWriteMissing = missing; }

    static QString folderPath() { return QStringLiteral(":/builtin/texteffects"); }

private:
    bool m_directWriteMissing = false;
};
