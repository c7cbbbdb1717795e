#pragma once

#include "vordesktopapp/utils/vorstyleable.h"

#include <QColor>
#include <QWidget>

// The cover picture of an audio file, shown when the player shows an audio clip alone.
class AudioCoverWidget : public QWidget, public VorStyleable
{
public:
    explicit AudioCoverWidget(QWidget *parent = nullptr);
    ~AudioCoverWidget() override;

    void setText(const QString &filePath);
    QString text() const;
    void applyStyle() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_filePath;
    QColor m_background;
};
