/*
 * Builds the block of nine child counts and keeps its labels in step with the category names of
 * the house. The constructor makes each spinner together with its label and lays them out; a
 * confirmed spinner reports its category through on_count. refresh_names() finds its data by
 * climbing to the nelvform around the block, so it belongs after the block has been put on a form
 * whose session holds s_firm.
 */
#include "reservation/form/s_reser_children.h"

#include <QLabel>

#include "framework/forms/form_builder.h"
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
        // The base refresh runs first, so that 0 to 999 stands afterwards whatever range the
        // refresh leaves.
        nelvspinner::on_refresh();
        setRange(0, 999);
    }
};

}  // namespace

s_reser_children::s_reser_children(QWidget* parent, const QString& source_alias) : QWidget(parent)
{
    setObjectName(QStringLiteral("S_reser_children1"));
    // Made in category order (the focus chain's), placed in two columns of five.
    auto* heading = new nelvprompt(QStringLiteral("children"), this);
    std::array<QWidget*, 9> labels{};
    for (int k = 1; k <= 9; ++k) {
        const QString field = QStringLiteral("children%1").arg(k);
        auto* spin = new child_spinner(QStringLiteral("i_") + field, this,
                                       source_alias.isEmpty() ? QString() : source_alias + u'.' + field);
        // on_count is looked up when a count is confirmed, not here, so the owner can set it after
        // construction; unset, the confirmation has no further effect.
        spin->confirmed = [this, k] {
            if (on_count)
                on_count(k);
        };
        counts_[size_t(k - 1)] = spin;
        if (k <= 7) {
            names_[size_t(k - 1)] = new QLabel(this);
            names_[size_t(k - 1)]->setObjectName(QStringLiteral("ch%1").arg(k));
            labels[size_t(k - 1)] = names_[size_t(k - 1)];
        } else {
            labels[size_t(k - 1)] = new nelvprompt(field, this);
        }
    }
    using forms::widget;
    std::vector<std::vector<forms::page_item>> cells{{widget(heading).span(4)}};
    for (int row = 0; row < 5; ++row) {
        cells.emplace_back();
        // Row 0 takes categories 1 and 6, row 3 takes 4 and 9; row 4 takes 5 alone, since 10 is
        // past the end.
        for (int k = row + 1; k <= 9; k += 5) {
            cells.back().push_back(widget(labels[size_t(k - 1)]));
            cells.back().push_back(widget(counts_[size_t(k - 1)]));
        }
    }
    forms::form_builder().place(*this, forms::grid(std::move(cells)).margins(0, 0, 0, 0).spacing(6, 2));
}

void s_reser_children::refresh_names()
{
    nelvform* form = nullptr;
    for (QWidget* w = parentWidget(); w && !form; w = w->parentWidget())
        form = dynamic_cast<nelvform*>(w);
    db::cursor* firm = form ? form->session().find(QStringLiteral("s_firm")) : nullptr;
    // Without a form, an s_firm cursor or a current row the names count as blank: the labels are
    // cleared and spinners 1 to 7 hidden.
    const bool on_house = firm && firm->on_row();
    for (int k = 1; k <= 7; ++k) {
        const QString name = on_house ? firm->text(QStringLiteral("childc%1").arg(k)).trimmed() : QString();
        names_[size_t(k - 1)]->setText(name);
        counts_[size_t(k - 1)]->setVisible(!name.isEmpty());
    }
}

}  // namespace reservation
