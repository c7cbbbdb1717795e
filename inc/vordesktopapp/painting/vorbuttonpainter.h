/*
 * Declares the content painter that builds on the frame painter. Its setters store a property and
 * announce the change, its getters return the stored values, and the rectangle getters expose the
 * layout last made by ensureGeometryIsValid.
 */
#pragma once

#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/painting/vorframepainter.h"
#include "vordesktopapp/painting/voricon.h"

#include <QFont>
#include <QRectF>

// The content of a button inside its frame: an icon on one side, a text, a secondary text
// beside or below it and a drop-down arrow at the right; measured, laid out and painted per
// widget state.
class VorButtonPainter : public VorFramePainter
{
public:
    explicit VorButtonPainter(QWidget *owner);
    ~VorButtonPainter() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void ensureGeometryIsValid() override;
    void paint(QPainter *painter, VorPainting::WidgetState state) override;
    // Hooks: subclasses resize themselves here.
    virtual void textChanged(const QString &text);
    virtual void secondaryTextChanged(const QString &text);

    // With a separator set, the part after its first occurrence becomes the secondary text.
    void setText(const QString &text);
    void setSecondaryText(const QString &text);
    void setTextSeparator(QChar separator);
    void setFont(const QFont &font);
    void setSecondaryFont(const QFont &font);
    void setIcon(const VorIcon &icon);
    void setIcon(const QString &name);
    void setIcon(const char *name);
    void setIconPosition(int edge);
    void setIconSize(const QSize &size);
    void setAlignment(int alignment);
    void setSecondaryTextPosition(int position);
    void setSecondaryTextSpacing(int spacing);
    void setSpacing(int spacing);
    void setSpacing(int horizontal, int vertical);
    void setArrow(const VorArrowParams &arrow);
    void setTextColor(const VorStateColors &colors);
    void setArrowColor(const VorStateColors &colors);
    void setSecondaryTextOpacity(double opacity);
    void setIconColorized(bool colorized);

    QString text() const { return m_text; }
    QString secondaryText() const { return m_secondaryText; }
    QFont font() const { return m_font; }
    QFont secondaryFont() const { return m_secondaryFont; }
    VorStateColors textColor() const { return m_textColor; }
    VorStateColors arrowColor() const { return m_arrowColor; }
    VorArrowParams arrow() const { return m_arrow; }
    VorIcon icon() const { return m_icon; }
    QSize iconSize() const { return m_iconSize; }
    int iconPosition() const { return m_iconPosition; }
    int alignment() const { return m_alignment; }
    QChar textSeparator() const { return m_separator; }
    double secondaryTextOpacity() const { return m_secondaryOpacity; }
    int secondaryTextPosition() const { return m_secondaryPosition; }
    int secondaryTextSpacing() const { return m_secondarySpacing; }
    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }
    bool isIconColorized() const { return m_iconColorized; }
    bool hasIcon() const { return !m_icon.isEmpty(); }
    bool hasText() const { return !m_text.isEmpty(); }
    bool hasSecondaryText() const { return !m_secondaryText.isEmpty(); }
    // An arrow exists only when its box (triangle plus margins) is non-empty; the default
    // VorArrowParams has none.
    bool hasArrow() const { return !m_arrow.boxSize().isEmpty(); }

    // These hold the last layout; they are empty or invalid for absent parts and change only when
    // ensureGeometryIsValid runs again.
    QRect iconRect() const { return m_iconRect; }
    QRectF textRect() const { return m_textRect; }
    QRectF secondaryTextRect() const { return m_secondaryRect; }
    QRect arrowRect() const { return m_arrowRect; }

protected:
    void drawContent(QPainter *painter, const QColor &textColor, const QColor &arrowColor,
                     VorPainting::WidgetState state);
    // Takes the text sizes to use, full or ellipsis, with -1 by -1 for an absent text.
    QSize contentSizeHint(const QSize &text, const QSize &secondary) const;

private:
    void relayout();
    // Only marks the cache stale; the metrics are remeasured on the next size hint or layout.
    void invalidateMetrics() { m_metricsValid = false; }
    void updateTextMetrics() const;
    QSize effectiveIconSize() const;

    int m_hSpacing = 0;
    int m_vSpacing = 0;
    VorStateColors m_textColor{QColor(Qt::transparent)};
    // A Qt::Edge value, the left edge by default; any value other than the four edges leaves a
    // lone icon centred and stacks the parts.
    int m_iconPosition = Qt::LeftEdge;
    VorIcon m_icon;
    bool m_iconColorized = false;
    // Invalid by default, meaning the icon's own size.
    QSize m_iconSize;
    QString m_text;
    QFont m_font;
    // Places a lone text within its area; stacked texts keep only its horizontal part, and
    // side-by-side texts ignore it.
    int m_alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QString m_secondaryText;
    QFont m_secondaryFont;
    int m_secondarySpacing = 0;
    double m_secondaryOpacity = 1.0;
    // 1 puts the secondary text beside the primary one, right-aligned in the same row; any other
    // value, 2 by default, stacks it below.
    int m_secondaryPosition = 2;
    // A null character turns splitting off.
    QChar m_separator;
    VorArrowParams m_arrow;
    VorStateColors m_arrowColor{QColor(Qt::transparent)};
    QRect m_iconRect;
    QRectF m_textRect;
    QRectF m_secondaryRect;
    QRect m_arrowRect;

    // Mutable so the const size hints can fill the cache; m_metricsValid gates it and is cleared
    // by the text and font setters.
    mutable bool m_metricsValid = false;
    mutable QSize m_textSize;
    // The size of "..." in the primary font.
    mutable QSize m_textMinSize;
    mutable int m_textCapHeight = 0;
    mutable QSize m_secondarySize;
    mutable QSize m_secondaryMinSize;
    mutable int m_secondaryCapHeight = 0;
};
