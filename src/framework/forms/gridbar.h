// gridbar: a coloured bar drawn in a grid cell, one solid shape `Shape1` without border that
// fills the cell. A grid that shows one of several colours per row places several of them in
// a cell_column (the allotment grid: g0 .. g20) and lets the column pick one.
#pragma once

#include <QColor>
#include <QWidget>

#include "framework/forms/form_control.h"

class QFrame;

class gridbar : public QWidget, public forms::form_control {
    Q_OBJECT
public:
    explicit gridbar(const QString& name = QStringLiteral("gridbar"), QWidget* parent = nullptr,
                     const QColor& color = Qt::gray);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value(objectName()); }
    void set_value(const xbase::value&) override {}

    QFrame* Shape1 = nullptr;
    void set_color(const QColor& c);
    QColor color() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
};
