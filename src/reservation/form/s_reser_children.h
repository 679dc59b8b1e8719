// s_reser_children: the children block of a path, children1..children9 of s_reser_p by
// category. Categories 1 to 7 carry the house's names (childc1..childc7) and show their
// spinner only while the house names them; 8 and 9 have ordinary prompts. The block sits
// on the customer page of the reservation form and on the quick reservation dialog; only
// the form's block lets a confirmed count recompute the board (`on_count`).
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "framework/forms/forms_fwd.h"

class QLabel;

namespace reservation {

class s_reser_children : public QWidget {
    Q_OBJECT
public:
    // `source_alias`: the cursor of the counts ("s_reser_p" on the form); empty leaves the
    // spinners unbound (a dialog keeps the counts itself).
    s_reser_children(QWidget* parent, const QString& source_alias);

    // Category names from the house row `s_firm` of the form's session: labels and which
    // spinners show.
    void refresh_names();
    nelvspinner* count(int category) const { return counts_[size_t(category - 1)]; }
    // A count confirmed (typed or set by code, not an arrow click alone).
    std::function<void(int category)> on_count;

private:
    std::array<nelvspinner*, 9> counts_{};
    std::array<QLabel*, 7> names_{};
};

}  // namespace reservation
