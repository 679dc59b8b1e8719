// supplier_button: the supplier input of the accounting form and of the payment-order form
// with its picker button and its drop. The button opens the supplier form as the picker of
// the input (house and input of the form it sits on, through the form registry) and keeps
// it: a second click brings the kept picker back, restored from minimised. A right click
// does the same and, when it has just opened the picker and that is not editing, starts a
// new supplier on its page 2. A supplier number dragged from the supplier form's list
// ("supplidrag") is taken only from a list of the form's own house: the number goes into
// the input, its validation runs and the form comes to the front.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "framework/forms/forms_fwd.h"

class QMimeData;
class QPushButton;
class QWidget;

namespace desk_api {

// The list cell's tag and the drag's data: the house (org + firm) and the number.
QString supplier_drag_tag();
const QString& supplier_drag_mime();
QMimeData* make_supplier_drag(const QString& house, const QString& supplier);

class supplier_button : public QObject {
    Q_OBJECT

public:
    // `input` is the supplier input (named i_suppli) on `form`; `house` gives the house the
    // picker shows and the drops must come from.
    supplier_button(nelvform& form, QWidget& input, QPushButton& button, std::function<QString()> house);

    // The click: the kept picker shown, else a new one; nullptr when the form cannot open.
    nelvform* open();
    // The right click: open(), then a new supplier when the picker was just opened.
    nelvform* open_new();
    // The drop of `number` from a list of `house`; true when the input took it.
    bool take_drop(const QString& house, const QString& number);
    nelvform* picker() const;  // the kept picker, or nullptr
    // The caller closes: a picker in browse mode closes, one in edit mode stops pasting.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    nelvform& form_;
    QWidget& input_;
    QPushButton& button_;
    std::function<QString()> house_;
};

}  // namespace desk_api
