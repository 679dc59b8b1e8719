// The accounting form's lists hold their code as the entry's data and show code and name:
// the code chosen, and a code chosen by code (typed when the list does not hold it).
// A list that takes typed codes is editable, and its typed text is its code.
#pragma once

#include <functional>

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QVariant>

namespace accounting {

inline QString code_of(const QComboBox* box)
{
    if (!box || box->currentIndex() < 0)
        return box ? box->currentText().trimmed() : QString();
    // a list that takes typed codes: text typed over the entry chosen is what counts
    if (box->isEditable() && box->currentText() != box->itemText(box->currentIndex()))
        return box->currentText().trimmed();
    const QVariant d = box->currentData();
    return d.isValid() ? d.toString() : box->currentText().trimmed();
}

inline void set_code(QComboBox& box, const QString& code)
{
    const int at = box.findData(code.trimmed());
    box.setCurrentIndex(at);
    if (at < 0)
        box.setEditText(code.trimmed());
}

// Enter in a list's input runs `take` and goes no further (not to the form's default button).
class enter_takes : public QObject {
public:
    enter_takes(QObject* parent, std::function<void()> take) : QObject(parent), take_(std::move(take)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                take_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> take_;
};

}  // namespace accounting
