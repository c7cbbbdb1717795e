#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <QVector>

class QBoxLayout;
class QVBoxLayout;

// The base of the pages of the clip properties panel: the common outer margin and either a row
// of equally wide columns or one vertical stack, a title, and the two hooks the panel calls on
// every page.
class PropertyPage : public VorWidget
{
    Q_OBJECT

public:
    // More than 0 columns: a row of that many columns; otherwise a vertical stack.
    explicit PropertyPage(int columns, QWidget *parent = nullptr);
    ~PropertyPage() override;

    QWidget *contentWidget() const;
    QBoxLayout *mainLayout() const;
    // Null for an index outside the columns.
    QVBoxLayout *columnLayout(int index) const;
    int columnCount() const;

    void setTitle(const QString &title);
    QString title() const;

    virtual void retranslate();
    virtual void applyStyle();

private:
    QWidget *m_contentWidget = nullptr;
    QBoxLayout *m_mainLayout = nullptr;
    QVector<QVBoxLayout *> m_columns;
    QString m_title;
};
