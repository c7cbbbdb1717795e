#pragma once

#include "core/time.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QVector>
#include <QWidget>

// The canvas under the storyboard's two rows: it paints what lies between and around the tiles
// (time stamps at the tile boundaries, the ruler, the empty-slot grid of the graphic row, the
// band of the audio row and the invitations of empty rows). It only paints; the page feeds it.
class SimpleTimelineContentContainer : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleTimelineContentContainer(QWidget *parent = nullptr);
    ~SimpleTimelineContentContainer() override;

    void applyStyle();
    void retranslate();

    // The start times of the graphic tiles and the graphic end; a leading 0 is dropped, so that
    // element i is the time at the boundary after tile i.
    void setTimeStamps(const QVector<Time> &times);
    QVector<Time> timeStamps() const { return m_times; }
    void setTimeStampsFade(double progress);
    double timeStampsOpacity() const { return m_timeStampsOpacity; }
    void setGraphicHintVisible(bool visible);
    void setAudioHintVisible(bool visible);
    void setGraphicPlacing(bool placing);
    void setAudioPlacing(bool placing);
    void setLibraryEmpty(bool empty);

    // Whether the hint of that row is painted now.
    bool isGraphicHintShown() const;
    bool isAudioHintShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setFlag(bool &flag, bool value);

    int m_spacing = 1;
    int m_tileWidth = 168;
    QMargins m_graphicMargins{16, 40, 32, 9};
    QMargins m_audioMargins{16, 7, 32, 8};
    QColor m_background{0x1d, 0x1d, 0x1d};
    int m_stampsHeight = 22;
    int m_rulerBottom = 32;
    QPen m_rulerPen;
    QPen m_textPen;
    QFont m_stampsFont;
    QVector<Time> m_times;
    QColor m_gridColor{0x2a, 0x2a, 0x2a};
    int m_audioGap = 14;
    int m_audioBandHeight = 41;
    QColor m_audioBandColor{0x29, 0x29, 0x29};
    double m_timeStampsOpacity = 1.0;
    bool m_libraryEmpty = true;
    bool m_graphicHintWanted = true;
    bool m_audioPlacing = false;
    QString m_audioHint;
    QFont m_audioHintFont;
    bool m_audioHintWanted = true;
    bool m_graphicPlacing = false;
    QString m_graphicHint;
    QColor m_pillColor{0x1d, 0x1d, 0x1d};
    QFont m_graphicHintFont;
    QMargins m_pillMargins{20, 20, 20, 20};
};
