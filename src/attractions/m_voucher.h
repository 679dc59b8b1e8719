// m_voucher: the voucher lookup. The clerk types a presented voucher code; the form shows the
// reservation event that carries it (attraction, day, begin, participants, the guest's
// names), opens the reservation on its attraction page and prints the voucher sheet again.
// It sees the events of the houses the user may work in, and writes nothing.
#pragma once

#include <optional>

#include "engines/attractions/voucher_lookup.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;

namespace attractions {

class m_voucher : public nelvform {
    Q_OBJECT

public:
    explicit m_voucher(QWidget* parent = nullptr);
    void lookup();
    void print(const QString& mode);
    const std::optional<engines::attractions::found_voucher>& found() const { return found_; }

    nelvtextbox* s_voucher = nullptr;
    QLabel *notfound = nullptr, *d_attrd = nullptr, *d_name2 = nullptr, *d_name3 = nullptr, *d_regdate = nullptr, *d_btime = nullptr,
           *d_numberat = nullptr, *d_voucherid = nullptr;
    nelvcmdbutton *csearch = nullptr, *cmdopenres = nullptr, *cmdpvvou = nullptr, *cmdprvou = nullptr, *cmdexit = nullptr;

private:
    void show_found();
    QString readlabel_text(const QString& row);
    std::optional<engines::attractions::found_voucher> found_;
};

}  // namespace attractions
