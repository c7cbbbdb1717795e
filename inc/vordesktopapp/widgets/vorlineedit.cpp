/*
 * Implements a line edit that paints its own animated frame, hosts a row of widgets inside its
 * right edge and an optional icon inside its left edge, and places a hint label below it in the
 * parent. The edit filters its own events. Focus, hover and enabled changes feed a state animator
 * whose opacities layer the frame in paintEvent. Move, resize and parent changes re-run
 * layoutRightSide so the row and the hint follow the edit. Text changes recolour the text, show or
 * hide the clear button and recompute the text margins so typed text stays clear of the row. The
 * regular-expression validator is never installed on the edit; it only drives isValidChanged.
 */
#include "vordesktopapp/widgets/vorlineedit.h"

#include "vordesktopapp/animators/vorwidgetstateanimator.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>

Q_LOGGING_CATEGORY(lcVorLineEdit, "vor.lineedit")

namespace {
const char clearIcon[] = ":/vorui/subcontrols/close-10.svg";
}

// Holds all state behind the d pointer; the QPointer members become null when their widgets are
// deleted elsewhere, which is why each use checks them first.
class VorLineEdit::Private
{
public:
    QPointer<VorLineEdit> owner;
    QMargins padding;
    int buttonSpacing = 0;
    // When set, every focus change flips the echo mode between Normal and Password.
    bool maskedWhenUnfocused = false;
    QString iconName;
    int iconWidth = 0;
    QColor iconSeparatorColor;
    QColor textColor;
    // Defaults to true: size hints then use a style-given count of 'x' widths rather than the
    // width of the current text.
    bool charCountWidth = true;
    // Kept in insertion order; layoutRightSide places each later widget further left, so index 0
    // is the rightmost.
    QList<QPointer<QWidget>> rightWidgets;
    QPointer<VorButton> clearButton;
    bool escapeClears = false;
    bool hintVisible = false;
    int hintOffset = 0;
    // A sibling of the edit: guarded, since the parent may delete it first.
    QPointer<VorLabel> hintLabel;
    // Starts true, so an edit without a validator counts as valid; setValidatorRegexp resets it to
    // false.
    bool valid = true;
    QPointer<QRegularExpressionValidator> validator;
    // Stored so that replacing the pattern can cut the old lambda before a new one is connected.
    QMetaObject::Connection validatorConnection;
    VorWidgetStateAnimator *animator = nullptr;
};

// The hint label is created in the parent, not in the edit, so it can sit below the edit without
// being clipped to it; with no parent it stays parentless, and layoutRightSide keeps it hidden.
VorLineEdit::VorLineEdit(QWidget *parent) : QLineEdit(parent), VorFramePainter(this), d(new Private)
{
    VorStyle *style = VorStyle::instance();
    d->owner = this;
    d->hintLabel = new VorLabel(parent);
    d->hintLabel->hide();
    d->hintLabel->setColor(style->color(33));
    d->hintLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);
    d->hintLabel->setElideMode(Qt::ElideRight);
    style->applyFontSize(d->hintLabel, 7);
    d->hintOffset = style->metric(26);
    layoutRightSide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The edit filters its own events, so focus, hover, key, move and parent changes are handled
    // before QLineEdit's own handlers see them.
    installEventFilter(this);
    d->textColor = style->textColor();
    applyTextColor();
    VorWidget::setBackgroundColor(this, style->color(27));
    connect(this, &QLineEdit::textChanged, this, &VorLineEdit::onTextChanged);
    setFocusPolicy(Qt::WheelFocus);
    d->animator = new VorWidgetStateAnimator(this);
    connect(d->animator, &VorWidgetStateAnimator::repaintRequest, this,
            QOverload<>::of(&QWidget::update));
    new VorQMenuStyler(this, 31);
}

VorLineEdit::~VorLineEdit()
{
    // QWidget's destructor still hides the row; its signals must not reach this half-gone edit.
    for (const QPointer<QWidget> &widget : qAsConst(d->rightWidgets)) {
        if (widget)
            disconnect(widget, nullptr, this, nullptr);
    }
    // The hint belongs to this edit even though it lives in the parent.
    delete d->hintLabel.data();
}

// Reparents the widget into the edit. For a VorWidget, the text margins are also recomputed when
// its visibility changes, since a hidden widget gives back its width. Null returns null. Adding
// the same widget twice appends it twice.
QWidget *VorLineEdit::addWidget(QWidget *widget)
{
    if (!widget)
        return nullptr;
    widget->setParent(this);
    if (auto *vorWidget = qobject_cast<VorWidget *>(widget))
        connect(vorWidget, &VorWidget::visibilityChanged, this, &VorLineEdit::updateTextMargins);
    d->rightWidgets.append(widget);
    updateTextMargins();
    layoutRightSide();
    return widget;
}

VorButton *VorLineEdit::addActionButton(const QString &iconName)
{
    VorStyle *style = VorStyle::instance();
    const QByteArray name = iconName.toUtf8();
    // name keeps the UTF-8 bytes alive until createButton returns; the fixed width set below is
    // what updateTextMargins adds up.
    VorButton *button = style->createButton(5, name.constData());
    button->setCursor(Qt::ArrowCursor);
    button->setFixedWidth(style->metric(24));
    addWidget(button);
    return button;
}

QWidget *VorLineEdit::rightWidget(int index) const
{
    if (index < 0 || index >= d->rightWidgets.size())
        return nullptr;
    return d->rightWidgets.at(index);
}

VorButton *VorLineEdit::actionButton(int index) const
{
    return qobject_cast<VorButton *>(rightWidget(index));
}

void VorLineEdit::setButtonSpacing(int spacing)
{
    if (spacing == d->buttonSpacing)
        return;
    d->buttonSpacing = spacing;
    updateTextMargins();
}

int VorLineEdit::buttonSpacing() const
{
    return d->buttonSpacing;
}

// The button is visible only while there is text and enabled only while the mouse is over the
// edit; the Enter and Leave handling in eventFilter keeps the enabled state in step afterwards.
void VorLineEdit::setClearButton(const QString &iconName, bool escapeClears)
{
    if (d->clearButton)
        return;
    d->clearButton = addActionButton(iconName);
    d->clearButton->setVisible(!text().isEmpty());
    d->clearButton->setEnabled(underMouse());
    updateTextMargins();
    connect(d->clearButton.data(), &VorButton::clicked, this, &VorLineEdit::clearByButton);
    d->escapeClears = escapeClears;
    if (escapeClears)
        connect(this, &VorLineEdit::cancelPressed, this, &VorLineEdit::clearByButton);
}

void VorLineEdit::addClearButton(bool escapeClears)
{
    setClearButton(QString::fromLatin1(clearIcon), escapeClears);
}

// textEdited is emitted by hand because QLineEdit::clear emits only textChanged; listeners to user
// edits therefore also see this clear.
void VorLineEdit::clearByButton()
{
    QLineEdit::clear();
    emit textEdited(QString());
    if (d->clearButton)
        d->clearButton->hide();
}

void VorLineEdit::setIcon(const QString &name)
{
    if (name == d->iconName)
        return;
    d->iconName = name;
    updateTextMargins();
    updateGeometry();
}

void VorLineEdit::setIconWidth(int width)
{
    if (width == d->iconWidth)
        return;
    d->iconWidth = width;
    updateTextMargins();
    updateGeometry();
}

void VorLineEdit::setIconSeparatorColor(const QColor &color)
{
    if (color == d->iconSeparatorColor)
        return;
    d->iconSeparatorColor = color;
    update();
}

// Even an empty text makes the hint visible, as the call from setValidatorRegexp does. The label's
// height is taken from its sizeHint at the edit's current width.
void VorLineEdit::setHintText(const QString &text, const QColor &color)
{
    d->hintVisible = true;
    if (d->hintLabel) {
        d->hintLabel->setText(text);
        d->hintLabel->resize(width(), d->hintLabel->sizeHint().height());
        if (color.isValid())
            d->hintLabel->setColor(color);
    }
    layoutRightSide();
}

void VorLineEdit::clearHintText()
{
    d->hintVisible = false;
    if (d->hintLabel)
        d->hintLabel->clear();
    layoutRightSide();
}

bool VorLineEdit::isHintVisible() const
{
    return d->hintVisible;
}

// Returns the space the hint takes below the edit: the label height plus the gap. The gap is
// counted even when the label is gone or hidden.
int VorLineEdit::hintHeight() const
{
    return (d->hintLabel ? d->hintLabel->height() : 0) + d->hintOffset;
}

void VorLineEdit::setHintOffsetMode(int mode)
{
    VorStyle *style = VorStyle::instance();
    if (mode == 0)
        d->hintOffset = style->metric(25);
    else if (mode == 1)
        d->hintOffset = style->metric(26);
    else
        return;
    if (d->hintLabel)
        style->applyFontSize(d->hintLabel, 7);
    layoutRightSide();
}

// The old validator and its connection are removed first, so an empty or invalid pattern leaves no
// check behind.
void VorLineEdit::setValidatorRegexp(const QString &pattern)
{
    if (d->validator) {
        d->validator->deleteLater();
        disconnect(d->validatorConnection);
        d->validator = nullptr;
    }
    if (pattern.isEmpty())
        return;
    const QRegularExpression expression(pattern);
    if (expression.isValid()) {
        d->validator = new QRegularExpressionValidator(expression, this);
        // Validity is recomputed on every text change, and the signal fires only when it flips.
        // Intermediate counts as valid. For example, with the pattern \d{3}, "12" is valid and
        // "12a" is not. isTextAcceptable can still reject a text.
        d->validatorConnection =
            connect(this, &QLineEdit::textChanged, this, [this](const QString &current) {
                if (!d->validator)
                    return;
                QString probe = current;
                int position = cursorPosition();
                const bool valid = d->validator->validate(probe, position) != QValidator::Invalid &&
                                   isTextAcceptable(current);
                if (valid == d->valid)
                    return;
                d->valid = valid;
                emit isValidChanged(valid);
            });
    } else {
        qCWarning(lcVorLineEdit).noquote() << "Invalid regexp:" << expression.errorString();
    }
    // Forcing valid to false and re-emitting textChanged makes the lambda, if one is connected,
    // recompute from scratch. It also runs onTextChanged.
    d->valid = false;
    setHintText(QString());
    emit textChanged(text());
}

bool VorLineEdit::isTextAcceptable(const QString &) const
{
    return true;
}

bool VorLineEdit::isValid() const
{
    return d->valid;
}

// Turning masking off leaves the current echo mode unchanged.
void VorLineEdit::setMaskedWhenUnfocused(bool masked)
{
    d->maskedWhenUnfocused = masked;
    if (masked)
        setEchoMode(hasFocus() ? QLineEdit::Normal : QLineEdit::Password);
}

void VorLineEdit::setTextColor(const QColor &color)
{
    d->textColor = color;
    applyTextColor();
}

// While the text is empty, the Text palette role takes a style colour instead of d->textColor;
// onTextChanged reapplies this on every change.
void VorLineEdit::applyTextColor()
{
    const QColor color = text().isEmpty() ? VorStyle::instance()->color(32) : d->textColor;
    VorWidget::setPaletteColor(this, QPalette::Text, color);
}

// Blocked signals also stop the connected onTextChanged slot, so it is called directly to keep the
// colour, clear button and geometry in step. The previous blocked state is restored, so nested
// calls work.
void VorLineEdit::setTextSilently(const QString &text)
{
    const bool blocked = blockSignals(true);
    if (text != this->text()) {
        setText(text);
        onTextChanged();
    }
    blockSignals(blocked);
}

void VorLineEdit::setCharCountWidth(bool on)
{
    d->charCountWidth = on;
    updateGeometry();
}

bool VorLineEdit::charCountWidth() const
{
    return d->charCountWidth;
}

QMargins VorLineEdit::padding() const
{
    return d->padding;
}

void VorLineEdit::setPadding(const QMargins &padding)
{
    if (padding == d->padding)
        return;
    d->padding = padding;
    updateTextMargins();
}

QColor VorLineEdit::textColor(QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::Text) : QColor();
}

// A zero timer queues setFocus on the event loop; if the object is deleted before then, the call
// is dropped.
void VorLineEdit::setFocusDeferred(QObject *object)
{
    QTimer::singleShot(0, object, SLOT(setFocus()));
}

// The left margin is the padding plus the icon width, counted only when an icon name is set. The
// right margin is the padding plus the widths of row widgets visible relative to the edit, plus
// the spacing once if any is visible. Example: padding 8, two visible 24-px buttons and spacing 4
// give right = 60, which is set as 58.
void VorLineEdit::updateTextMargins()
{
    const int left = d->padding.left() + (d->iconName.isEmpty() ? 0 : d->iconWidth);
    int right = d->padding.right();
    bool anyVisible = false;
    for (const QPointer<QWidget> &widget : qAsConst(d->rightWidgets)) {
        if (widget && widget->isVisibleTo(this)) {
            right += widget->width();
            anyVisible = true;
        }
    }
    if (anyVisible)
        right += d->buttonSpacing;
    setTextMargins(left - 2, d->padding.top(), right - 2, d->padding.bottom());
    updateGeometry();
}

// Places the row leftwards from the right padding, each widget at full edit height at y 0; hidden
// widgets still take their width here. Example: width 200, right padding 8 and widths 24 then 20
// put them at x 168 and 148.
void VorLineEdit::layoutRightSide()
{
    int x = width() - d->padding.right();
    for (const QPointer<QWidget> &widget : qAsConst(d->rightWidgets)) {
        if (!widget)
            continue;
        widget->setFixedHeight(height());
        x -= widget->width();
        widget->move(x, 0);
    }
    if (!d->hintLabel)
        return;
    if (!d->hintLabel->parentWidget() || !d->hintVisible) {
        d->hintLabel->hide();
        return;
    }
    d->hintLabel->show();
    d->hintLabel->setFixedWidth(width());
    // geometry() is in parent coordinates, which is where the label lives, so the hint sits under
    // the edit's bottom-left corner plus the gap.
    d->hintLabel->move(geometry().bottomLeft() + QPoint(0, d->hintOffset));
}

// Margins are recomputed because the clear button's visibility changes the right margin. Geometry
// is refreshed only when the horizontal policy is Fixed or has the expand flag, as the default
// Expanding does.
void VorLineEdit::onTextChanged()
{
    applyTextColor();
    if (d->clearButton) {
        const bool show = !text().isEmpty();
        if (show != d->clearButton->isVisibleTo(this))
            d->clearButton->setVisible(show);
        updateTextMargins();
    }
    const QSizePolicy::Policy policy = sizePolicy().horizontalPolicy();
    if (policy == QSizePolicy::Fixed || (policy & QSizePolicy::ExpandFlag))
        updateGeometry();
}

void VorLineEdit::updateEchoMode()
{
    if (d->maskedWhenUnfocused)
        setEchoMode(hasFocus() ? QLineEdit::Normal : QLineEdit::Password);
}

// The order sets the priority: disabled wins over focus, and focus over hover. Focus is shown with
// the Pressed layer.
void VorLineEdit::updateState()
{
    VorPainting::WidgetState state = VorPainting::Normal;
    if (!isEnabled())
        state = VorPainting::Disabled;
    else if (hasFocus())
        state = VorPainting::Pressed;
    else if (underMouse())
        state = VorPainting::Hover;
    d->animator->setState(state);
}

bool VorLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return QLineEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape is consumed only when the edit has text and was set up to clear on Escape;
        // returning true keeps it from QLineEdit. Otherwise the key passes through.
        if (key->matches(QKeySequence::Cancel) && !text().isEmpty() && d->escapeClears &&
            d->clearButton) {
            event->accept();
            emit cancelPressed();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        updateEchoMode();
        updateState();
        break;
    case QEvent::FocusOut:
        updateEchoMode();
        updateState();
        emit focusLost();
        break;
    case QEvent::EnabledChange:
        updateState();
        break;
    case QEvent::Enter:
        if (d->clearButton)
            d->clearButton->setEnabled(true);
        updateState();
        break;
    case QEvent::Leave:
        if (d->clearButton)
            d->clearButton->setEnabled(false);
        updateState();
        break;
    // The hint label follows the edit into its new parent; with no new parent, layoutRightSide
    // hides it.
    case QEvent::ParentChange:
        if (d->hintLabel)
            d->hintLabel->setParent(parentWidget());
        layoutRightSide();
        break;
    case QEvent::Move:
        layoutRightSide();
        break;
    default:
        break;
    }
    return QLineEdit::eventFilter(watched, event);
}

// While no button is held, the cursor is an I-beam only over the text area inside the margins, so
// the row and the icon show an arrow; drags go to QLineEdit for selection.
void VorLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    const QRect textArea = contentsRect().marginsRemoved(textMargins());
    setCursor(textArea.contains(event->pos()) ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void VorLineEdit::paintEvent(QPaintEvent *event)
{
    {
        // This painter lives in its own block so that it ends before QLineEdit::paintEvent opens
        // another painter on the same widget.
        QPainter painter(this);
        // The disabled look is the whole frame faded; hover and focus fade in over it.
        if (!isEnabled())
            painter.setOpacity(d->animator->disableOpacity());
        paint(&painter, VorPainting::Normal);
        const struct
        {
            double opacity;
            VorPainting::WidgetState state;
        } layers[] = {{d->animator->hoverOpacity(), VorPainting::Hover},
                      {d->animator->pressOpacity(), VorPainting::Pressed}};
        for (const auto &layer : layers) {
            // Layers with an opacity that is effectively zero are skipped.
            if (qAbs(layer.opacity) <= 1e-12)
                continue;
            painter.setOpacity(layer.opacity);
            paint(&painter, layer.state);
        }
    }
    QLineEdit::paintEvent(event);
    if (d->iconName.isEmpty())
        return;
    QPainter painter(this);
    // The icon occupies the left margin reserved by updateTextMargins, inset by one pixel from the
    // top, bottom and left.
    const QRect iconRect(1, 1, d->iconWidth, height() - 2);
    VorIconsProvider::instance()
        ->icon(d->iconName)
        .paint(&painter, iconRect, Qt::AlignCenter, QSize(), QColor(), VorPainting::Normal);
    if (d->iconSeparatorColor.isValid()) {
        painter.setPen(d->iconSeparatorColor);
        VorPainting::drawLine(&painter, iconRect.topRight(), iconRect.bottomRight());
    }
}

void VorLineEdit::resizeEvent(QResizeEvent *event)
{
    // The frame painter gets the new size before the base handler runs, and the row and hint are
    // laid out again after it.
    setSize(event->size());
    QLineEdit::resizeEvent(event);
    layoutRightSide();
}

// Width is contents margins plus text margins, twice the frame, the text width and 10; height is
// text margins, font height and twice the frame. Example: an 'x' width of 7, a style count of 20,
// zero margins and a 1-px frame give 140 + 2 + 10 = 152.
QSize VorLineEdit::hintFor(bool minimum) const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const int frameWidth =
        hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    int textWidth;
    if (d->charCountWidth) {
        textWidth = metrics.horizontalAdvance(QLatin1Char('x')) * VorStyle::instance()->metric(23);
    } else if (minimum) {
        textWidth = metrics.horizontalAdvance(QLatin1Char('x'));
    } else {
        textWidth = metrics.horizontalAdvance(text().isEmpty() ? placeholderText() : text());
    }
    const QMargins contents = contentsMargins();
    const QMargins margins = textMargins();
    return QSize(contents.left() + margins.left() + margins.right() + contents.right() +
                     2 * frameWidth + textWidth + 10,
                 margins.top() + metrics.height() + 2 * frameWidth + margins.bottom());
}

QSize VorLineEdit::sizeHint() const
{
    return hintFor(false);
}

QSize VorLineEdit::minimumSizeHint() const
{
    return hintFor(true);
}
