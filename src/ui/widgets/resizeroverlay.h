#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

// A transparent editing surface over a picture: the user moves the selection rectangle, pulls its
// edges or corners (optionally keeping an aspect ratio) or nudges it with the arrow keys. The
// selection is held twice, in the overlay's pixels (screen selection) and in the owner's
// coordinates (relative selection); the owner's converters map between the two. The overlay knows
// nothing of clips: its owner turns the signals into document changes.
class ResizerOverlay : public QWidget
{
    Q_OBJECT

public:
    enum Operation {
        Top = 1,
        Left = 2,
        Bottom = 4,
        Right = 8,
        TopLeft = 16,
        TopRight = 32,
        BottomLeft = 64,
        BottomRight = 128,
        Noop = 256,
        Move = 512,
        Edges = 15,
        Corners = 240,
        All = 4095
    };
    Q_ENUM(Operation)
    Q_DECLARE_FLAGS(Operations, Operation)
    Q_FLAG(Operations)

    using RectConverter = std::function<QRectF(const QRectF &)>;

    struct Appearance
    {
        QColor shadeColor = QColor(0, 0, 0, 127);
        int gripMargin = 4;
        int frameWidth = 1;
        int frameInset = 0;
        QColor frameColor = Qt::red;
        int handleSize = 8;
        int handleInset = -4;
        int handleFrameWidth = 1;
        QColor handleFrameColor = Qt::blue;
        QColor handleColor = Qt::green;

        bool operator==(const Appearance &other) const;
        bool operator!=(const Appearance &other) const { return !(*this == other); }
    };

    explicit ResizerOverlay(QWidget *parent = nullptr);
    ~ResizerOverlay() override;

    // An empty converter installs the default one (a shift by the working rectangle's corner).
    // Nothing is recomputed here: call updateScreenSelection afterwards.
    void setToScreenConverter(RectConverter converter);
    void setFromScreenConverter(RectConverter converter);
    RectConverter toScreenConverter() const;
    RectConverter fromScreenConverter() const;

    void setAllowedOperations(int operations);
    int allowedOperations() const;

    void setKeepAspect(bool keep);
    bool keepAspect() const;
    // Width divided by height; used while keepAspect is on. Non-finite values are refused.
    void setAspectRatio(double ratio);
    double aspectRatio() const;

    void setAppearance(const Appearance &appearance);
    Appearance appearance() const;

    // Setters ignore values equal to the current ones and refuse non-finite rectangles.
    void setWorkingRect(const QRectF &workRect);
    QRectF workingRect() const;
    void setRelativeSelection(const QRectF &relSelection);
    void setScreenSelection(const QRectF &scrSelection);
    // After the owner changed its converters or the picture they depend on.
    void updateScreenSelection();
    void setRelativeSelectionSilently(const QRectF &relSelection);
    void setScreenSelectionSilently(const QRectF &scrSelection);
    void setWorkingRectSilently(const QRectF &workRect);
    QRectF relativeSelection() const;
    QRectF screenSelection() const;

    // The operation under the pointer, or the one being dragged.
    Operation currentOperation() const;

signals:
    void changeStarted(ResizerOverlay::Operation op);
    void changeFinished(ResizerOverlay::Operation op);
    void workingRectChanged(const QRectF &workRect);
    void screenSelectionChanged(const QRectF &scrSelection);
    void relativeSelectionChanged(const QRectF &relSelection);
    void needFlashKeepAspectCheck();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Private;
    Private *d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ResizerOverlay::Operations)
