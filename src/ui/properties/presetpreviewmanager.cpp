/*
 * Keeps one preview button over a list view in step with the mouse, the view's current item and an
 * enabled flag. The constructor reads the button offset from the style and recomputes whenever the
 * current item changes. setHoveredIndex and setEnabled recompute as well, so the button follows
 * both the mouse and the selection. updatePreviewButton does nothing until setPreviewButton has
 * given it a button, so callers set the button first and then call it once.
 */
#include "ui/properties/presetpreviewmanager.h"

#include "shared/logger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace {

// A metric id passed to VorStyle; only the style knows its value.
constexpr int kButtonOffset = 1007;

} // namespace

PresetPreviewManager::PresetPreviewManager(QAbstractScrollArea *view, QObject *parent)
    : ListViewHoverManager(view, parent)
{
    setObjectName(QStringLiteral("PresetPreviewManager"));
    // Without a style instance the offset is (0, 0), and the button sits exactly on the item's
    // top-left corner.
    const int offset = VorStyle::instance() ? VorStyle::instance()->metric(kButtonOffset) : 0;
    m_offset = QPoint(offset, offset);
    // The selection model is looked up only here: one set on the view later is not watched, and
    // then only hover changes move the button.
    if (QAbstractItemView *list = this->view()) {
        if (QItemSelectionModel *selection = list->selectionModel())
            connect(selection, &QItemSelectionModel::currentChanged, this,
                    [this] { updatePreviewButton(); });
    }
    updatePreviewButton();
}

PresetPreviewManager::~PresetPreviewManager() = default;

void PresetPreviewManager::setPreviewButton(VorButton *button)
{
    // m_button is a QPointer, so after the first button is destroyed it reads null and a new
    // button is taken.
    if (m_button) {
        qCCritical(lcProperties) << "Something wrong";
        return;
    }
    m_button = button;
}

void PresetPreviewManager::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    updatePreviewButton();
}

void PresetPreviewManager::setHoveredIndex(const QModelIndex &viewIndex)
{
    ListViewHoverManager::setHoveredIndex(viewIndex);
    updatePreviewButton();
}

void PresetPreviewManager::updatePreviewButton()
{
    if (!m_button)
        return;
    // Disabled wins over hover: the button goes away whatever the mouse is over.
    if (!m_enabled) {
        m_button->setVisibleAnimated(false, false);
        return;
    }
    QAbstractItemView *list = view();
    // hoveredIndex() is mapped with mapFromSource so that it can be compared with the view's
    // currentIndex.
    const QModelIndex hovered = mapFromSource(hoveredIndex());
    // The button shows only on a row that is both hovered and current. With row 2 current and the
    // mouse over row 3, it hides.
    if (!list || !hovered.isValid() || list->currentIndex() != hovered) {
        m_button->hideAnimated();
        return;
    }
    // visualRect is in viewport coordinates, which matches a button that is a child of the
    // viewport.
    m_button->move(list->visualRect(hovered).topLeft() + m_offset);
    m_button->showAnimated();
}
