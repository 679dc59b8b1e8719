// state_cell: the base of the check-in state cells (i_check, i_checkin, i_checkout,
// i_checkno, i_checkin_d, i_checkout_d, i_checkweb, i_checkweb_d): a borderless container
// holding one picture, placed in a grid column that picks one cell per row (cell_column).
//
// The picture is the file named for the cell in the folder "icons" beside the program; where
// the installation has none, a picture drawn here stands in, each state in its own colour and
// mark and the read-only ones pale, so that states and editable and read-only cells are told
// apart. An editable cell passes a click on its picture to the container, whose click the
// hosting column defines (`clicked`); a read-only cell takes no clicks.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "framework/forms/form_control.h"

class QLabel;

namespace forms {

class state_cell : public QWidget, public form_control {
    Q_OBJECT
public:
    // `picture`: the picture's name ("checkin"), empty for the blank state; `file`: its file
    // in the program's folder ("icons\checkin.bmp"); `editable`: clicks reach `clicked`.
    state_cell(const QString& name, const QString& picture, const QString& file, bool editable, QWidget* parent);

    QWidget* widget() override { return this; }
    control_kind kind() const override { return control_kind::other; }
    xbase::value value() const override { return xbase::value(objectName()); }
    void set_value(const xbase::value&) override {}

    bool editable() const { return editable_; }
    QLabel* picture() const { return picture_; }
    // The picture shown: the file when the program's folder has it, else the stand-in.
    static QPixmap picture_for(const QString& file);
    // The stand-in picture named like the file ("checkin", "checkweb_d"), 16 by 16.
    static QPixmap drawn_picture(const QString& name);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void click();

    QLabel* picture_ = nullptr;
    QString file_;
    bool editable_;
};

}  // namespace forms
