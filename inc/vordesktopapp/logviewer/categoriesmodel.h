#pragma once

#include <QAbstractTableModel>
#include <QLoggingCategory>
#include <QString>
#include <QVector>

// Every logging category with a check box that switches all its levels; private to the log
// viewer. While it exists it is Qt's category filter: categories are off except "stat.*" until
// checked. Rows are kept by name (categories of one name switch together), so a category
// object that goes away never leaves a dangling row behind.
class CategoriesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Item
    {
        QString name;
        bool enabled = false;
        bool isDefault = false;
        bool isQt = false;
        bool isVor = false;
        bool isApp = false;
        bool isCore = false;
        bool isStat = false;
        bool isUi = false;
    };

    explicit CategoriesModel(QObject *parent = nullptr);
    ~CategoriesModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Every category that begins neither "qt." nor "vor.".
    void setAllEnabled(bool on);
    Item item(int row) const;

    static Item itemFor(const QString &name);

private:
    static void filter(QLoggingCategory *category);
    void addRow(const QString &name, bool enabled);
    // Has Qt run the filter again over the living categories.
    void reapply();

    QVector<Item> m_items;
    QLoggingCategory::CategoryFilter m_previous = nullptr;
};
