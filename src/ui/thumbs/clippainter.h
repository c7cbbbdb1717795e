#pragma once

#include "core/time.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QModelIndexList>
#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractItemView;
class QRect;

// The painting behind every clip tile: labels and badges, titles, the missing-file shade, the
// media-library tile and the drag image, as pixmaps at the device pixel ratio of the surface the
// owner paints on. Owners mix it in, call applyStyle() and retranslate() after construction and
// again when the style or the language changes, and keep the device pixel ratio current.
class ClipPainter
{
public:
    ClipPainter();
    virtual ~ClipPainter();

    virtual void applyStyle();
    virtual void retranslate();

    double devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(double ratio);
    QString missedFileText() const { return m_missedFileText; }

    // An empty maxSize never elides; only its width is used.
    QPixmap labelPixmap(const QColor &fill, const QColor &border, const QColor &textColor,
                        int radius, const QString &text, const QSize &maxSize) const;
    QPixmap badgePixmap(const QString &text, const QSize &maxSize = QSize()) const;
    // Time::toString() with an empty format, else the time formatted as a QTime.
    QPixmap durationPixmap(const Time &duration, const QString &format = QString()) const;
    QPixmap titlePixmap(const QString &text, const QSize &maxSize,
                        QRect *textRect = nullptr) const;
    QPixmap missedFilePixmap(const QSize &size, const QString &text) const;
    QPixmap paintMediaTile(const QSize &size, const QModelIndex &index,
                           bool *thumbnailReady = nullptr) const;
    // The view's item delegate must also be a VorFramePainter; else the image is null.
    QPixmap dragPixmap(QAbstractItemView *view, const QModelIndexList &indexes) const;

    // The picture turned by angle degrees about its centre, in its grown bounding box.
    static QPixmap rotatedPixmap(const QPixmap &pixmap, double angle);

protected:
    // Logical size x ratio, each side rounded, filled with transparency.
    QPixmap transparentPixmap(const QSize &size) const;

private:
    QPixmap iconTile(const QSize &size, const QModelIndex &index, int clipType,
                     bool *thumbnailReady) const;
    QPixmap audioDragTile(const QModelIndex &index, double ratio) const;

    double m_devicePixelRatio = 1.0;
    QMargins m_labelMargins;
    QColor m_badgeColor;
    QColor m_labelTextColor;
    QFont m_labelFont;
    QFontMetrics m_labelFontMetrics;
    int m_badgeRadius = 0;
    QColor m_missingShadeColor;
    double m_missingShadeOpacity = 0.3;
    int m_missingFrameWidth = 3;
    QMargins m_missingTextMargins;
    QColor m_missingTextBackground;
    QColor m_missingTextColor;
    QFont m_missingTextFont;
    QFontMetrics m_missingTextFontMetrics;
    int m_missingTextRadius = 0;
    QString m_missedFileText;
};
