// The accounting form's lists hold their code as the entry's data and show code and name:
// the code chosen, and a code chosen by code (typed when the list does not hold it).
#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

namespace accounting {

inline QString code_of(const QComboBox* box)
{
    if (!box || box->currentIndex() < 0)
        return box ? box->currentText().trimmed() : QString();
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

}  // namespace accounting
