// nelvmoversuper: the chooser with buttons that move all items as well (`malla`, `mallr`).
#pragma once

#include "framework/forms/nelvmover.h"

class nelvmoversuper : public nelvmover {
    Q_OBJECT
public:
    nelvmoversuper(const QString& name, int columns, QWidget* parent = nullptr);

    QPushButton* malla = nullptr;
    QPushButton* mallr = nullptr;

    void refresh_mover() override;
};
