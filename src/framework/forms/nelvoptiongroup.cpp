/*
 * Shows radio buttons as one numeric value: the checked button's number from 1, or 0 when none is
 * checked. The group's ids equal those numbers, so value() and set_value() need no table. A user's
 * click goes to interactive_change(); setting the value by code does not, as idClicked comes only
 * from clicks.
 */
#include "framework/forms/nelvoptiongroup.h"

#include <QBoxLayout>
#include <QRadioButton>

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvoptiongroup::nelvoptiongroup(const QString& name, int count, QWidget* parent, const QString& source,
                                 Qt::Orientation orientation)
    : QGroupBox(parent)
{
    setObjectName(name);
    control_source = source;
    auto* l = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    for (int i = 1; i <= count; ++i) {
        auto* b = new QRadioButton(QStringLiteral("Option1"), this);
        b->setObjectName(QStringLiteral("Option%1").arg(i));
        group_.addButton(b, i);
        buttons_ << b;
        l->addWidget(b);
    }
    connect(&group_, &QButtonGroup::idClicked, this, [this](int) { interactive_change(); });
}

QRadioButton* nelvoptiongroup::button(int n) const
{
    return n >= 1 && n <= buttons_.size() ? buttons_[n - 1] : nullptr;
}

xbase::value nelvoptiongroup::value() const
{
    const int id = group_.checkedId();
    // checkedId() is -1 when no button is checked.
    return xbase::value(id < 0 ? 0 : id);
}

void nelvoptiongroup::set_value(const xbase::value& v)
{
    const int n = v.is_numeric() ? int(v.number().to_int()) : 0;
    // With three buttons, 2 checks the second; 0, 4 or a value that is not numeric clears them
    // all.
    if (QRadioButton* b = button(n)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // clearing.
    group_.setExclusive(false);
    for (QRadioButton* b : buttons_)
        b->setChecked(false);
    group_.setExclusive(true);
}

void nelvoptiongroup::read_texts()
{
    started_ = true;
    nelvform* f = form();
    if (!f)
        return;
    for (QRadioButton* b : buttons_) {
        if (f->nelv1.readlabel(QStringLiteral("FC"), b->objectName())) {
            b->setText(xbase::rtrim(f->nelv1.label()));
            b->setToolTip(xbase::rtrim(forms::label_column(f->nelv1, "header")));
        } else {
            // A missing label shows as asterisks and the group's name.
            b->setText(QStringLiteral("*** ") + objectName());
        }
    }
}

void nelvoptiongroup::on_refresh()
{
    // The first refresh reads the texts without asking house_refresh().
    if (!started_ || forms::house_refresh(form()))
        read_texts();
}
