// nelvlistbox: the framework's list box: rows of one or more columns, the first column an
// item's identity. The base of list controls such as the two lists of the chooser.
#pragma once

#include <QTreeWidget>

class nelvlistbox : public QTreeWidget {
    Q_OBJECT
public:
    nelvlistbox(const QString& name, int columns, QWidget* parent = nullptr);

    void add_row(const QStringList& row, int position = -1);   // -1: at the end
    QStringList row(int index) const;
    int count() const { return topLevelItemCount(); }
    int current() const;                    // 0-based, -1 when none
    void set_current(int index);
};
