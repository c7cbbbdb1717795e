/*
 * Draws one track header and turns mouse input on it into signals for the scene. A left press
 * selects the track. A press on the grip also makes a drag pending, which starts only after
 * DragDistance of movement and ends on release. The drag state is one object shared by all
 * headers, so a press on any header is ignored while a drag is pending. The mute buttons signal
 * only user toggles, because setMuted and setSubtrackMuted change them without a signal. With a
 * subtrack row the picture takes the top PictureHeight pixels and the subtrack row sits below it;
 * otherwise the picture fills the header.
 */
#include "ui/protimeline/protimelinetrackheader.h"

#include "document/types.h"
#include "shared/cursorcache.h"
#include "ui/protimeline/protimelineabstractitem.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int MuteButtonWidth = 24;
constexpr int SubtrackHeight = 22;
constexpr int PictureHeight = 47;

const QColor GripColor(0x4C, 0x4C, 0x4C);
const QColor SelectedTint(0xFF, 0xCF, 0x0C);
const QColor Tint(0xA7, 0xA7, 0xA7);

// One header drag at a time, whichever header it started on.
struct HeaderDrag
{
    // pending is set by a left press on the grip and cleared on release. started is set once
    // movement passes DragDistance, so dragStarted is emitted at most once per drag.
    bool pending = false;
    QPoint pressPoint;
    bool started = false;
    // The header the drag began on. The destructor resets the shared state only when it is that
    // header.
    const QObject *owner = nullptr;
};

HeaderDrag &headerDrag()
{
    // A function-local static, built on first use and shared by every header.
    static HeaderDrag drag;
    return drag;
}

QString iconFor(int trackType)
{
    switch (trackType) {
    case Enums::VideoTrack:
        return QStringLiteral(":/old_icons/track_video.png");
    case Enums::AudioTrack:
        return QStringLiteral(":/old_icons/track_audio.png");
    case Enums::EffectTrack:
    case Enums::TransitionsTrack:
        return QStringLiteral(":/old_icons/track_effect.png");
    case Enums::TextTrack:
        return QStringLiteral(":/old_icons/track_text.png");
    default:
        return QString();
    }
}

VorButton *makeMuteButton(QWidget *parent)
{
    VorButton *button = VorStyle::instance()->createButton(5, nullptr, parent);
    button->setText(QStringLiteral("M"));
    button->setCheckable(true);
    return button;
}

} // namespace

ProTimelineTrackHeader::ProTimelineTrackHeader(int trackType, const QString &trackUuid,
                                               QWidget *parent)
    : QWidget(parent), m_trackType(trackType), m_trackUuid(trackUuid),
      m_iconPath(iconFor(trackType))
{
    ProTimelineAbstractItem::ensureResources();
    m_muteButton = makeMuteButton(this);
    connect(m_muteButton, &VorButton::toggled, this,
            [this](bool checked) { emit trackMuteClicked(m_trackUuid, checked); });
    // Only video tracks get the second button and the subtrack icon. Elsewhere, a null
    // m_subtrackMuteButton is how the code tells that there is no subtrack row.
    if (trackType == Enums::VideoTrack) {
        m_subtrackIconPath = iconFor(Enums::AudioTrack);
        m_subtrackMuteButton = makeMuteButton(this);
        connect(m_subtrackMuteButton, &VorButton::toggled, this,
                [this](bool checked) { emit subtrackMuteClicked(m_trackUuid, checked); });
    }
    setVisible(true);
    setMouseTracking(true);
    // The header filters its own events. eventFilter returns true for presses, moves and releases,
    // so the widget's own mouse handlers never see them.
    installEventFilter(this);
}

ProTimelineTrackHeader::~ProTimelineTrackHeader()
{
    // A header deleted in the middle of its drag must not leave every other header waiting
    // for a release that never comes.
    if (headerDrag().owner == this)
        headerDrag() = HeaderDrag();
}

void ProTimelineTrackHeader::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ProTimelineTrackHeader::setMuted(bool muted)
{
    m_muteButton->setCheckedNoSignal(muted);
    // While the track is muted, its audio button is hidden.
    if (m_subtrackMuteButton)
        m_subtrackMuteButton->setVisible(!muted);
}

void ProTimelineTrackHeader::setSubtrackMuted(bool muted)
{
    if (m_subtrackMuteButton)
        m_subtrackMuteButton->setCheckedNoSignal(muted);
}

int ProTimelineTrackHeader::pictureHeight() const
{
    return m_subtrackMuteButton ? PictureHeight : height();
}

void ProTimelineTrackHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int a = pictureHeight();
    m_muteButton->setFixedSize(MuteButtonWidth, a);
    m_muteButton->move(width() - m_muteButton->width(), 0);
    if (m_subtrackMuteButton) {
        m_subtrackMuteButton->setFixedSize(MuteButtonWidth, SubtrackHeight);
        // Placed under the main button at y = pictureHeight, at the same x, since both buttons are
        // MuteButtonWidth wide.
        m_subtrackMuteButton->move(width() - m_muteButton->width(), a);
    }
}

void ProTimelineTrackHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const double a = pictureHeight();
    painter.setBrush(GripColor);
    // Three grip dots, 4 pixels apart, centred vertically in the picture area.
    for (double dy : {-4.0, 0.0, 4.0})
        painter.drawEllipse(QPointF(9.5, a / 2 + dy), 1.5, 1.5);

    const QColor tint = m_selected ? SelectedTint : Tint;
    VorIconsProvider *icons = VorIconsProvider::instance();
    const VorIcon icon = icons->icon(m_iconPath);
    // Without an icon, the header shows only the grip dots.
    if (icon.isEmpty())
        return;
    const QSize size = icon.size();
    // Centres the icon between the 11-pixel grip margin and the mute button. For a width of 70, a
    // button of 24 and an icon of 20: (70 - 24 - 20 - 11) / 2 + 11 = 7 + 11 = 18, with integer
    // division.
    const int left = (width() - m_muteButton->width() - size.width() - 11) / 2 + 11;
    icon.paint(&painter, QRect(QPoint(left, (int(a) - size.height()) / 2), size), Qt::AlignCenter,
               QSize(), tint, VorPainting::Normal);
    if (m_subtrackMuteButton) {
        const VorIcon sub = icons->icon(m_subtrackIconPath);
        const QSize subSize = sub.size();
        // Same left edge as the main icon, centred vertically in the SubtrackHeight row below the
        // picture area.
        sub.paint(&painter,
                  QRect(QPoint(left, int(a) + (SubtrackHeight - subSize.height()) / 2), subSize),
                  Qt::AlignCenter, QSize(), tint, VorPainting::Normal);
    }
}

void ProTimelineTrackHeader::updateHoverCursor(const QPoint &pos)
{
    // The grip zone is x from 0 to GripWidth inclusive, the same test the press uses to start a
    // drag.
    if (pos.x() <= GripWidth)
        setCursor(CursorCache::cursor(CursorCache::OpenHand));
    else
        setCursor(Qt::ArrowCursor);
}

// The closed hand with the header itself hanging below and right of it.
QCursor ProTimelineTrackHeader::dragCursor()
{
    // Sizes are in device-independent pixels, so the hand's pixel size is divided by its ratio.
    // For example, a 64x64 hand at ratio 2 counts as 32x32, which puts the frame at (35, 35).
    const QPixmap hand = CursorCache::cursor(CursorCache::ClosedHand).pixmap();
    const double handRatio = hand.isNull() ? 1.0 : hand.devicePixelRatio();
    const QSize handSize = hand.isNull() ? QSize() : (QSizeF(hand.size()) / handRatio).toSize();
    const QPoint frameAt = QPoint(3, 3) + QPoint(handSize.width(), handSize.height());
    const QSize total(frameAt.x() + width(), frameAt.y() + height());
    // The pixmap gets the screen's ratio so the rendered header stays sharp on high-density
    // displays.
    const double ratio = screen() ? screen()->devicePixelRatio() : devicePixelRatioF();

    QPixmap image(total * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!hand.isNull())
        painter.drawPixmap(QPoint(0, 0), hand);
    const QRect frame(frameAt, size());
    painter.fillRect(frame, QColor(0x29, 0x29, 0x29));
    // The painter ends before render(), which draws into the same pixmap with its own painter. It
    // begins again afterwards to put the outline on top of the rendered header.
    painter.end();
    render(&image, frameAt, QRegion(), QWidget::DrawChildren);
    painter.begin(&image);
    painter.setPen(QColor(0xFF, 0xCE, 0x0C));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel outline inside the frame instead of straddling its
    // edge.
    painter.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    // The hotspot sits on the hand, above and left of the header image.
    return CursorCache::makeCursor(image, QPoint(3, 3));
}

bool ProTimelineTrackHeader::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other watched objects go to the base class unchanged.
    if (watched != this)
        return QWidget::eventFilter(watched, event);
    HeaderDrag &drag = headerDrag();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A double click counts as a press. A press while any header's drag is pending is
        // swallowed without selecting.
        if (mouse->button() == Qt::LeftButton && !drag.pending) {
            emit trackSelectClicked(m_trackUuid);
            if (mouse->pos().x() <= GripWidth) {
                drag.pending = true;
                drag.started = false;
                drag.pressPoint = mouse->pos();
                drag.owner = this;
                setCursor(dragCursor());
            }
        }
        // Every press is consumed, including right and middle presses, which do nothing.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!drag.pending) {
            updateHoverCursor(mouse->pos());
            return true;
        }
        if (!drag.started) {
            // Movement is measured as a Manhattan distance from the press point. A press at (5,10)
            // and a move to (7,12) gives 4, so nothing happens; a move to (8,12) gives 5 and
            // starts the drag.
            if ((mouse->pos() - drag.pressPoint).manhattanLength() < DragDistance)
                return true;
            drag.started = true;
            emit dragStarted(m_trackUuid);
        }
        // y is reported in the parent's coordinates, so positions from different headers share one
        // axis; without a parent, the header's own y is used.
        emit dragMoved(parentWidget() ? mapToParent(mouse->pos()).y() : mouse->pos().y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && drag.pending) {
            // Resets the whole shared state and swaps the drag cursor back for the hover cursor.
            // dragEnded is emitted even when the drag never started, that is, after a press and
            // release without enough movement.
            drag = HeaderDrag();
            updateHoverCursor(mouse->pos());
            emit dragEnded();
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
