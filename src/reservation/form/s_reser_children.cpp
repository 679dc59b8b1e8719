#include "reservation/form/s_reser_children.h"

#include <QGridLayout>
#include <QLabel>

#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace reservation {

namespace {

class child_spinner : public nelvspinner {
public:
    child_spinner(const QString& name, QWidget* parent, const QString& source) : nelvspinner(name, parent, source)
    {
        setRange(0, 999);
        setDecimals(0);
        setSpecialValueText(QStringLiteral(" "));   // zero shown blank
    }
    std::function<void()> confirmed;
    bool valid() override
    {
        if (confirmed)
            confirmed();
        return true;
    }

protected:
    void on_refresh() override
    {
        nelvspinner::on_refresh();
        setRange(0, 999);
    }
};

}  // namespace

s_reser_children::s_reser_children(QWidget* parent, const QString& source_alias) : QWidget(parent)
{
    setObjectName(QStringLiteral("S_reser_children1"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(new nelvprompt(QStringLiteral("children"), this), 0, 0, 1, 4);
    for (int k = 1; k <= 9; ++k) {
        const QString field = QStringLiteral("children%1").arg(k);
        auto* spin = new child_spinner(QStringLiteral("i_") + field, this,
                                       source_alias.isEmpty() ? QString() : source_alias + u'.' + field);
        spin->confirmed = [this, k] {
            if (on_count)
                on_count(k);
        };
        counts_[size_t(k - 1)] = spin;
        QWidget* label;
        if (k <= 7) {
            names_[size_t(k - 1)] = new QLabel(this);
            names_[size_t(k - 1)]->setObjectName(QStringLiteral("ch%1").arg(k));
            label = names_[size_t(k - 1)];
        } else {
            label = new nelvprompt(field, this);
        }
        const int row = 1 + (k - 1) % 5, col = (k - 1) / 5 * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(spin, row, col + 1);
    }
}

void s_reser_children::refresh_names()
{
    nelvform* form = nullptr;
    for (QWidget* w = parentWidget(); w && !form; w = w->parentWidget())
        form = dynamic_cast<nelvform*>(w);
    db::cursor* firm = form ? form->session().find(QStringLiteral("s_firm")) : nullptr;
    const bool on_house = firm && !firm->eof() && !firm->bof();
    for (int k = 1; k <= 7; ++k) {
        const QString name = on_house ? firm->text(QStringLiteral("childc%1").arg(k)).trimmed() : QString();
        names_[size_t(k - 1)]->setText(name);
        counts_[size_t(k - 1)]->setVisible(!name.isEmpty());
    }
}

}  // namespace reservation
