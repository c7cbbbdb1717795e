/*
 * Makes the model Qt's logging category filter. The static filter runs whenever a category is
 * created or the filter is reinstalled. It looks the name up in g_enabled, adding new names as off
 * unless they start with "stat.", sets the category's levels, and adds a row for each first-seen
 * name on the model's thread. Checking a row writes g_enabled and calls reapply, which reinstalls
 * the filter so Qt runs it over every existing category again. g_mutex guards g_active and
 * g_enabled because categories can be created on any thread.
 */
#include "vordesktopapp/logviewer/categoriesmodel.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace categoriesmodel_detail {

// The filter runs on whichever thread creates a category; the wanted states live here.
QMutex g_mutex;
CategoriesModel *g_active = nullptr;
QHash<QString, bool> g_enabled;

// Fatal messages are not switched.
void setLevels(QLoggingCategory *category, bool on)
{
    category->setEnabled(QtDebugMsg, on);
    category->setEnabled(QtInfoMsg, on);
    category->setEnabled(QtWarningMsg, on);
    category->setEnabled(QtCriticalMsg, on);
}

} // namespace categoriesmodel_detail

using namespace categoriesmodel_detail;

CategoriesModel::Item CategoriesModel::itemFor(const QString &name)
{
    Item item;
    item.name = name;
    item.isDefault = name == QLatin1String("default");
    item.isQt = name.startsWith(QLatin1String("qt."));
    item.isVor = name.startsWith(QLatin1String("vor."));
    item.isApp = name.startsWith(QLatin1String("app."));
    item.isCore = name.startsWith(QLatin1String("core."));
    item.isStat = name.startsWith(QLatin1String("stat."));
    item.isUi = name.startsWith(QLatin1String("ui."));
    return item;
}

CategoriesModel::CategoriesModel(QObject *parent) : QAbstractTableModel(parent)
{
    {
        QMutexLocker lock(&g_mutex);
        // One model at a time: a second one leaves the first in charge.
        if (g_active)
            return;
        g_active = this;
        // Installing the filter below makes Qt run it over every existing category, which fills
        // the rows. It comes after the lock is released because the filter takes the same
        // non-recursive mutex.
        g_enabled.clear();
    }
    m_previous = QLoggingCategory::installFilter(&CategoriesModel::filter);
}

CategoriesModel::~CategoriesModel()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_active != this)
            return;
        g_active = nullptr;
        g_enabled.clear();
    }
    // The previous filter applies the rules to every category again.
    QLoggingCategory::installFilter(m_previous);
}

void CategoriesModel::filter(QLoggingCategory *category)
{
    const QString name = QString::fromLatin1(category->categoryName());
    CategoriesModel *model = nullptr;
    bool enabled = false;
    bool added = false;
    {
        QMutexLocker lock(&g_mutex);
        model = g_active;
        if (!model)
            return;
        // Names are the keys: a second category object called "stat.net" finds the stored true, is
        // switched the same way, and adds no row.
        auto it = g_enabled.find(name);
        if (it == g_enabled.end()) {
            it = g_enabled.insert(name, name.startsWith(QLatin1String("stat.")));
            added = true;
        }
        enabled = it.value();
    }
    setLevels(category, enabled);
    if (!added)
        return;
    // Rows change only on the model's thread; from any other thread the insert is queued.
    if (QThread::currentThread() == model->thread()) {
        model->addRow(name, enabled);
    } else {
        QMetaObject::invokeMethod(
            model, [model, name, enabled] { model->addRow(name, enabled); }, Qt::QueuedConnection);
    }
}

void CategoriesModel::addRow(const QString &name, bool enabled)
{
    Item item = itemFor(name);
    item.enabled = enabled;
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    m_items.append(item);
    endInsertRows();
}

void CategoriesModel::reapply()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_active != this)
            return;
    }
    const QLoggingCategory::CategoryFilter previous =
        QLoggingCategory::installFilter(&CategoriesModel::filter);
    // Reinstalling returns this model's own filter unless another one was installed in the
    // meantime. Only such a foreign filter replaces the one that is restored on destruction.
    if (previous != &CategoriesModel::filter)
        m_previous = previous;
}

int CategoriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int CategoriesModel::columnCount(const QModelIndex &parent) const
{
    // Column 0 holds the check box and column 1 the name.
    return parent.isValid() ? 0 : 2;
}

CategoriesModel::Item CategoriesModel::item(int row) const
{
    // Out-of-range rows give a default Item.
    return m_items.value(row);
}

QVariant CategoriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const Item &item = m_items.at(index.row());
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return item.enabled ? Qt::Checked : Qt::Unchecked;
    // The category named "default" is shown as "<empty>".
    if (index.column() == 1 && role == Qt::DisplayRole)
        return item.isDefault ? QStringLiteral("<empty>") : item.name;
    if (role == Qt::ForegroundRole) {
        // Foreground colours apply to both columns, and the first matching prefix wins.
        if (item.isDefault || item.isQt)
            return QColor(Qt::gray);
        if (item.isVor)
            return QColor(Qt::darkGray);
        if (item.isApp)
            return QColor(Qt::darkCyan);
        if (item.isCore)
            return QColor(Qt::blue);
        if (item.isStat)
            return QColor(Qt::darkMagenta);
        if (item.isUi)
            return QColor(Qt::darkGreen);
        return QColor(Qt::black);
    }
    return QVariant();
}

QVariant CategoriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 1 ? QStringLiteral("Category") : QString();
}

Qt::ItemFlags CategoriesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

bool CategoriesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole ||
        index.row() >= m_items.size())
        return false;
    const bool on = value.toInt() == Qt::Checked;
    Item &item = m_items[index.row()];
    // An unchanged state returns true without running the filter again.
    if (item.enabled == on)
        return true;
    item.enabled = on;
    {
        QMutexLocker lock(&g_mutex);
        if (g_active == this)
            g_enabled.insert(item.name, on);
    }
    // Called after the lock scope ends, because reapply runs the filter, which locks g_mutex.
    reapply();
    emit dataChanged(index, this->index(index.row(), 1));
    return true;
}

void CategoriesModel::setAllEnabled(bool on)
{
    // A reset is used rather than per-row signals, since any number of rows can change.
    beginResetModel();
    {
        QMutexLocker lock(&g_mutex);
        for (Item &item : m_items) {
            if (item.isQt || item.isVor)
                continue;
            item.enabled = on;
            if (g_active == this)
                g_enabled.insert(item.name, on);
        }
    }
    reapply();
    endResetModel();
}
